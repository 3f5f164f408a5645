// Just enough of the PE file format to check what the cross-built saver
// carries: its kind, the DLLs it imports and its resources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PeImage {
    std::vector<std::uint8_t> bytes;
    std::uint16_t machine = 0;
    std::uint16_t optionalMagic = 0;  // 0x20B for a 64-bit image
    std::uint16_t subsystem = 0;      // 2 for a GUI program
    std::vector<std::string> importedDlls;
    // File offsets of the sections, for the directory lookups.
    struct Section {
        std::uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
    };
    std::vector<Section> sections;
    std::uint32_t resourceRva = 0;
};

// Nothing when the file is not a readable PE image.
std::optional<PeImage> readPeImage(const std::string& path);

// The data of the first language of resource (type, id), both numeric.
std::optional<std::vector<std::uint8_t>> findResource(const PeImage& image, std::uint16_t type,
                                                      std::uint16_t id);

// String id of the string table, as UTF-8 (ASCII is all we need).
std::optional<std::string> findString(const PeImage& image, std::uint16_t id);

// The value of a StringFileInfo entry of the version record, such as
// "FileDescription".
std::optional<std::string> findVersionString(const PeImage& image, const std::string& key);
