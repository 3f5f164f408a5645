/*
 * Loads a Windows executable whole and picks out header fields, imported DLL names and resources.
 * readPeImage must run first: it fills the section table, without which fileOffset can turn no RVA
 * into a file position. findResource walks the resource tree through directoryEntry, and
 * findString and findVersionString decode the blocks it returns. Header and table fields are read
 * through u16 and u32, which give 0 beyond the end of the data, so a cut-off header shows up as a
 * failed signature or an empty table.
 */
#include "tests/wine/pe_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr std::uint16_t rtString = 6, rtVersion = 16;

// Little-endian: the bytes 4D 5A read as 0x5A4D.
std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return at + 2 <= b.size() ? static_cast<std::uint16_t>(b[at] | b[at + 1] << 8) : 0;
}

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // A value cut off by the end reads as 0 altogether, not as its lower half.
    return at + 4 <= b.size() ? static_cast<std::uint32_t>(u16(b, at) | u16(b, at + 2) << 16) : 0;
}

// With a section at virtualAddress 0x2000 and rawOffset 0x600, rva 0x2010 gives 0x610. An absent
// directory has rva 0, which lies below the sections of an ordinary image and so gives nullopt.
std::optional<std::size_t> fileOffset(const PeImage& image, std::uint32_t rva) {
    for (const auto& s : image.sections) {
        if (rva >= s.virtualAddress &&
            rva < s.virtualAddress + std::max(s.virtualSize, s.rawSize)) {
            return s.rawOffset + (rva - s.virtualAddress);
        }
    }
    return std::nullopt;
}

// The entry with the given id in the resource directory at dirOffset (from
// the start of the resource section), or the first one when id is 0.
std::optional<std::uint32_t> directoryEntry(const PeImage& image, std::size_t base,
                                            std::uint32_t dirOffset, std::uint16_t id) {
    const std::size_t dir = base + dirOffset;
    // Entries with names and entries with ids are counted separately but stand in one run, so the
    // sum covers both.
    const int count = u16(image.bytes, dir + 12) + u16(image.bytes, dir + 14);
    for (int i = 0; i < count; ++i) {
        const std::size_t entry = dir + 16 + 8 * static_cast<std::size_t>(i);
        const std::uint32_t name = u32(image.bytes, entry);
        // A set high bit in the first word means the entry is named by a string, so it cannot
        // match an id. The second word is returned with its own high bit intact, for findResource
        // to tell a subdirectory from a leaf.
        if (id == 0 || (!(name & 0x80000000u) && name == id)) return u32(image.bytes, entry + 4);
    }
    return std::nullopt;
}

// Keeps the low byte of each UTF-16 unit, which is faithful for ASCII only: U+20AC would become
// the byte AC.
std::string narrowed(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t units) {
    std::string text;
    for (std::size_t i = 0; i < units; ++i) text += static_cast<char>(u16(b, at + 2 * i));
    return text;
}

}  // namespace

std::optional<PeImage> readPeImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    PeImage image;
    image.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const auto& b = image.bytes;
    if (u16(b, 0) != 0x5A4D) return std::nullopt;  // "MZ"
    const std::size_t pe = u32(b, 0x3C);
    if (u32(b, pe) != 0x00004550) return std::nullopt;  // "PE\0\0"
    image.machine = u16(b, pe + 4);
    const int sectionCount = u16(b, pe + 6);
    const std::size_t optionalSize = u16(b, pe + 20);
    const std::size_t optional = pe + 24;
    image.optionalMagic = u16(b, optional);
    // The offsets below hold for PE32+ only. Any other image is returned with its machine and
    // magic but no sections, so later resource lookups in it give nullopt.
    if (image.optionalMagic != 0x20B) return image;
    image.subsystem = u16(b, optional + 68);
    const std::size_t directories = optional + 112;
    // Directory entries take 8 bytes and start with an RVA: imports are entry 1, resources entry
    // 2.
    const std::uint32_t importRva = u32(b, directories + 8);
    image.resourceRva = u32(b, directories + 16);

    // Found by the size the header declares, since the optional header's length can vary.
    const std::size_t table = optional + optionalSize;
    for (int i = 0; i < sectionCount; ++i) {
        const std::size_t s = table + 40 * static_cast<std::size_t>(i);
        image.sections.push_back({u32(b, s + 12), u32(b, s + 8), u32(b, s + 20), u32(b, s + 16)});
    }

    if (auto imports = fileOffset(image, importRva)) {
        // Import descriptors are 20 bytes long with the name's RVA at 12. A zero there ends the
        // list, as does the end of the file, where u32 gives 0.
        for (std::size_t d = *imports; u32(b, d + 12) != 0; d += 20) {
            if (auto name = fileOffset(image, u32(b, d + 12))) {
                image.importedDlls.emplace_back(reinterpret_cast<const char*>(&b[*name]));
            }
        }
    }
    return image;
}

std::optional<std::vector<std::uint8_t>> findResource(const PeImage& image, std::uint16_t type,
                                                      std::uint16_t id) {
    // Three levels follow: type, id, language. The first two must lead to a subdirectory (high bit
    // set) and the last to a data entry (high bit clear); of several languages the first is taken.
    const auto base = fileOffset(image, image.resourceRva);
    if (!base) return std::nullopt;
    auto level = directoryEntry(image, *base, 0, type);
    if (!level || !(*level & 0x80000000u)) return std::nullopt;
    level = directoryEntry(image, *base, *level & 0x7FFFFFFFu, id);
    if (!level || !(*level & 0x80000000u)) return std::nullopt;
    level = directoryEntry(image, *base, *level & 0x7FFFFFFFu, 0);
    if (!level || (*level & 0x80000000u)) return std::nullopt;
    const std::size_t dataEntry = *base + *level;
    // Directory offsets count from base, but the data entry holds an RVA, which needs translating
    // again.
    const auto data = fileOffset(image, u32(image.bytes, dataEntry));
    const std::uint32_t size = u32(image.bytes, dataEntry + 4);
    if (!data || *data + size > image.bytes.size()) return std::nullopt;
    return std::vector<std::uint8_t>(
        image.bytes.begin() + static_cast<std::ptrdiff_t>(*data),
        image.bytes.begin() + static_cast<std::ptrdiff_t>(*data + size));
}

// Id 37 lies in block 37 / 16 + 1 = 3, after five earlier strings. An empty slot in a block that
// exists gives an empty string; nullopt means the block is absent or cut short.
std::optional<std::string> findString(const PeImage& image, std::uint16_t id) {
    // Strings come in blocks of 16, each a length in UTF-16 units and the text.
    const auto block = findResource(image, rtString, static_cast<std::uint16_t>(id / 16 + 1));
    if (!block) return std::nullopt;
    std::size_t at = 0;
    // Unused slots still occupy their two length bytes, so stepping over them works the same way.
    for (int i = 0; i < id % 16; ++i) at += 2 + 2 * std::size_t{u16(*block, at)};
    const std::size_t length = u16(*block, at);
    if (at + 2 + 2 * length > block->size()) return std::nullopt;
    return narrowed(*block, at + 2, length);
}

// Searches the raw version resource for the key as UTF-16 instead of walking its nested records,
// and takes the first match.
std::optional<std::string> findVersionString(const PeImage& image, const std::string& key) {
    const auto version = findResource(image, rtVersion, 1);
    if (!version) return std::nullopt;
    std::vector<std::uint8_t> wideKey;
    for (char c : key) wideKey.insert(wideKey.end(), {static_cast<std::uint8_t>(c), 0});
    // With the terminating zero included, "File" does not match the start of "FileVersion".
    wideKey.insert(wideKey.end(), {0, 0});
    const auto found =
        std::search(version->begin(), version->end(), wideKey.begin(), wideKey.end());
    if (found == version->end()) return std::nullopt;
    // The value follows the key, aligned to four bytes within the record.
    std::size_t at = static_cast<std::size_t>(found - version->begin()) + wideKey.size();
    // "FileVersion" found at 102 takes 24 bytes with its zero and ends at 126, so its value starts
    // at 128.
    at = (at + 3) & ~std::size_t{3};
    std::size_t units = 0;
    while (at + 2 * units + 1 < version->size() && u16(*version, at + 2 * units) != 0) ++units;
    return narrowed(*version, at, units);
}
