#include "platform/wayland/outputs.h"

#include <algorithm>

namespace platform::wayland {
namespace {

void outputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                    std::int32_t, std::int32_t, const char*, const char*, std::int32_t transform) {
    auto* output = static_cast<Output*>(data);
    output->x = x;
    output->y = y;
    output->turned = transform % 2 == 1;  // 90, 270 and their flipped forms
}

void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                std::int32_t height, std::int32_t refresh) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* output = static_cast<Output*>(data);
    output->modeWidth = width;
    output->modeHeight = height;
    output->refreshMilliHertz = refresh;
}

void outputDone(void*, wl_output*) {}

void outputScale(void* data, wl_output*, std::int32_t factor) {
    static_cast<Output*>(data)->scale = factor > 0 ? factor : 1;
}

// Name and description come only from version 4 on; version 3 is bound.
const wl_output_listener outputListener{outputGeometry, outputMode, outputDone,
                                        outputScale,    nullptr,    nullptr};

void release(wl_output* output) {
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output);
    else
        wl_output_destroy(output);
}

}  // namespace

Outputs::~Outputs() {
    for (const auto& output : outputs_) release(output->output);
}

Output& Outputs::add(std::uint32_t global, wl_output* output) {
    auto added = std::make_unique<Output>();
    added->global = global;
    added->output = output;
    wl_output_add_listener(output, &outputListener, added.get());
    outputs_.push_back(std::move(added));
    return *outputs_.back();
}

void Outputs::remove(Output& output) {
    release(output.output);
    outputs_.erase(std::find_if(outputs_.begin(), outputs_.end(),
                                [&](const auto& known) { return known.get() == &output; }));
}

Output* Outputs::find(std::uint32_t global) const {
    for (const auto& output : outputs_)
        if (output->global == global) return output.get();
    return nullptr;
}

void Outputs::fixDisplays() {
    if (displaysFixed_) return;
    displaysFixed_ = true;
    for (const auto& output : outputs_) displayOutputs_.push_back(output->global);
}

Output* Outputs::ofDisplay(int display) const {
    if (display < 0 || display >= displayCount()) return nullptr;
    return find(displayOutputs_[static_cast<std::size_t>(display)]);
}

bool Outputs::isDisplay(const Output& output) const {
    return std::find(displayOutputs_.begin(), displayOutputs_.end(), output.global) !=
           displayOutputs_.end();
}

DisplayMode Outputs::modeOfDisplay(int display) const {
    DisplayMode mode{640, 480, 32, 60};
    const Output* output = ofDisplay(display);
    if (!output) return mode;
    const int scale = std::max(output->scale, 1);
    if (output->modeWidth > 0 && output->modeHeight > 0) {
        mode.width = static_cast<DWORD>(output->modeWidth / scale);
        mode.height = static_cast<DWORD>(output->modeHeight / scale);
    }
    if (output->refreshMilliHertz > 0)
        mode.refreshRate = static_cast<DWORD>((output->refreshMilliHertz + 500) / 1000);
    return mode;
}

}  // namespace platform::wayland
