#include "tools/frame/output_file.h"

#include "tools/frame/temporary_cleanup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Short and of fixed length, so that it fits in any folder the target fits in.
const char* const temporaryPattern = ".marevo-XXXXXX";

std::string cannotWrite(const std::string& name, const std::string& why) {
    return "cannot write " + shownFileName(name) + ": " + why;
}

// The length of the UTF-8 sequence of a letter at text[i] that a terminal
// shows as a letter, or 0: a byte of no valid sequence, an overlong form,
// a surrogate, and the characters that control the terminal or move text
// about (C1 controls, the line and paragraph separators, the bidirectional
// overrides and isolates) are not letters.
std::size_t letterLength(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char first = byte(i);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2, code = first & 0x1Fu;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3, code = first & 0x0Fu;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4, code = first & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        code = code << 6 | (byte(i + k) & 0x3Fu);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code <= 0x9F || code == 0x2028 || code == 0x2029 || (code >= 0x202A && code <= 0x202E) ||
        (code >= 0x2066 && code <= 0x2069)) {
        return 0;
    }
    return length;
}

// "a/b.png" gives "a" and "b.png" gives ".". "/b.png" needs its own case, because the text before
// its slash is empty.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Resolves the folder and not the path itself, since realpath would follow the very link being
// asked about. A folder that cannot be resolved counts as outside /proc.
bool insideProc(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(folderOf(path).c_str(), resolved) == nullptr) return false;
    return std::strncmp(resolved, "/proc/", 6) == 0 || std::strcmp(resolved, "/proc") == 0;
}

bool openInPlace(const std::string& path, OutputFile& file, std::string& error) {
    // The name was already found to exist, so nothing is created here. O_NOCTTY keeps a terminal
    // opened this way from becoming the controlling one.
    const int descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        error = cannotWrite(file.name, std::strerror(errno));
        return false;
    }
    file.stream = fdopen(descriptor, "wb");
    if (file.stream == nullptr) {
        // The reason is taken before close, which may change errno.
        error = cannotWrite(file.name, std::strerror(errno));
        close(descriptor);
        return false;
    }
    return true;
}

bool openStandardOutput(OutputFile& file, std::string& error) {
    if (isatty(STDOUT_FILENO)) {
        error = "standard output is a terminal: redirect it to a file or a pipe";
        return false;
    }
    // A duplicate, so that closing the stream later leaves the process's own standard output open.
    const int descriptor = dup(STDOUT_FILENO);
    file.stream = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
    if (file.stream == nullptr) {
        error = cannotWrite(file.name, std::strerror(errno));
        if (descriptor >= 0) close(descriptor);
        return false;
    }
    return true;
}

// replaced: the file being replaced, whose permissions (and, where allowed,
// owner) the new one keeps; none for a new name.
bool openTemporary(const std::string& target, const struct stat* replaced, OutputFile& file,
                   std::string& error) {
    std::string temporary = folderOf(target) + "/" + temporaryPattern;
    holdSignals();
    // mkstemp writes the chosen letters over the X's in this string, so the name can be registered
    // only after it returns.
    const int descriptor = mkstemp(temporary.data());
    if (descriptor >= 0) setPendingTemporary(temporary);
    releaseSignals();
    if (descriptor < 0) {
        error = cannotWrite(file.name, std::strerror(errno));
        return false;
    }
    if (replaced != nullptr) {
        // Only root may give a file away; for others this fails and changes nothing.
        if (fchown(descriptor, replaced->st_uid, replaced->st_gid) != 0) errno = 0;
        // The mask keeps the nine permission bits and drops set-user-ID, set-group-ID and sticky.
        fchmod(descriptor, replaced->st_mode & 0777);
    } else {
        // mkstemp makes the file private; give it the mode a plain create would.
        const mode_t mask = umask(0);
        // The mask can be read only by setting it, so the old value goes straight back. With 022
        // the file gets 0666 & ~022 = 0644.
        umask(mask);
        fchmod(descriptor, 0666 & ~mask);
    }
    // Set before fdopen, so that abandonOutput knows what to remove if that fails.
    file.target = target;
    file.temporary = temporary;
    file.stream = fdopen(descriptor, "wb");
    if (file.stream == nullptr) {
        error = cannotWrite(file.name, std::strerror(errno));
        // No stream owns the descriptor yet, so abandonOutput would not close it.
        close(descriptor);
        abandonOutput(file);
        return false;
    }
    return true;
}

void removeTemporary(OutputFile& file) {
    // Empty when writing in place or after a successful rename: there is nothing to remove.
    if (file.temporary.empty()) return;
    holdSignals();
    unlink(file.temporary.c_str());
    setPendingTemporary("");
    releaseSignals();
    file.temporary.clear();
}

// In a folder that is sticky and writable for all (as /tmp is), a symbolic
// link is followed only by its owner or where the folder's owner owns it:
// the kernel's fs.protected_symlinks rule, kept here too, since the tool
// follows links itself. Another user's link there could aim this run at
// any file the run may write.
bool followsLink(const std::string& path, const struct stat& link) {
    struct stat folder;
    if (stat(folderOf(path).c_str(), &folder) != 0) return true;  // then nothing opens anyway
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

}  // namespace

std::string shownFileName(const std::string& name) {
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += name[i++];
            continue;
        }
        if (const std::size_t length = letterLength(name, i); length != 0) {
            shown.append(name, i, length);
            i += length;
            continue;
        }
        shown += "\\x";
        shown += digits[byte >> 4];
        shown += digits[byte & 0xF];
        ++i;
    }
    return shown;
}

bool writtenInPlace(const std::string& name) {
    if (name == "-") return true;
    struct stat status;
    return stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

bool openOutput(const std::string& name, OutputFile& file, std::string& error) {
    file = OutputFile{};
    file.name = name;
    if (name == "-" || name == "/dev/stdout") {
        if (name == "-") file.name = "standard output";
        return openStandardOutput(file, error);
    }
    if (name.back() == '/') {
        error = cannotWrite(name, std::strerror(EISDIR));
        return false;
    }
    std::string path = name;
    for (int links = 0; links < 40; ++links) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                error = cannotWrite(name, std::strerror(errno));
                return false;
            }
            return openTemporary(path, nullptr, file, error);
        }
        if (S_ISREG(status.st_mode)) return openTemporary(path, &status, file, error);
        if (S_ISDIR(status.st_mode)) {
            error = cannotWrite(name, std::strerror(EISDIR));
            return false;
        }
        if (!S_ISLNK(status.st_mode)) return openInPlace(path, file, error);
        if (!followsLink(path, status)) {
            error = cannotWrite(name, "it is another user's symbolic link in a folder shared by "
                                      "all (sticky and writable for all), so it is not followed");
            return false;
        }
        // A link in /proc (as /dev/stdout leads to) names an open file, not a
        // place in a folder: write through it.
        if (insideProc(path)) return openInPlace(path, file, error);
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0) {
            error = cannotWrite(name, std::strerror(errno));
            return false;
        }
        link.resize(static_cast<std::size_t>(length));
        if (link.rfind("/proc/", 0) == 0) return openInPlace(path, file, error);
        path = link[0] == '/' ? link : folderOf(path) + "/" + link;
    }
    error = cannotWrite(name, std::strerror(ELOOP));
    return false;
}

bool writeOutput(OutputFile& file, const void* bytes, std::size_t size) {
    if (file.writeError != 0) return false;
    if (std::fwrite(bytes, 1, size, file.stream) != size) {
        // Zero in writeError means no failure, so a short write that left errno at 0 is recorded
        // as EIO.
        file.writeError = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool finishOutput(OutputFile& file, std::string& error) {
    // Buffered bytes may fail only here, on a full disk for instance. The stream is closed even
    // after an error, and the first error is the one kept.
    if (file.writeError == 0 && std::fflush(file.stream) != 0) file.writeError = errno;
    if (std::fclose(file.stream) != 0 && file.writeError == 0) file.writeError = errno;
    file.stream = nullptr;
    if (file.writeError != 0) {
        error = outputError(file, "");
        removeTemporary(file);
        return false;
    }
    if (file.temporary.empty()) return true;
    holdSignals();
    const bool renamed = std::rename(file.temporary.c_str(), file.target.c_str()) == 0;
    // Saved at once, before later calls can change errno.
    const int renameError = errno;
    // After a failed rename the name stays registered, and removeTemporary below deletes the file
    // and forgets it.
    if (renamed) {
        setPendingTemporary("");
        file.temporary.clear();
    }
    releaseSignals();
    if (!renamed) {
        error = cannotWrite(file.name, std::strerror(renameError));
        removeTemporary(file);
        return false;
    }
    return true;
}

void abandonOutput(OutputFile& file) {
    // The stream is null when openTemporary gives up at fdopen.
    if (file.stream != nullptr) std::fclose(file.stream);
    file.stream = nullptr;
    removeTemporary(file);
}

std::string outputError(const OutputFile& file, const std::string& otherwise) {
    return cannotWrite(file.name,
                       file.writeError != 0 ? std::strerror(file.writeError) : otherwise);
}
