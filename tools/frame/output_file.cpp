/*
 * Decides how an output is reached, carries its bytes and makes the result final. openOutput
 * follows symbolic links itself, then opens either a temporary beside the final name or the
 * existing thing in place; both ways the bytes go through file.stream. A non-empty file.temporary
 * marks the first way, and finishOutput and abandonOutput act on it. After a successful open come
 * the writes, then one of those two calls to close the stream. The temporary stays registered for
 * signal cleanup until it is renamed or removed.
 */
#include "tools/frame/output_file.h"

#include "tools/frame/temporary_cleanup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Short and of fixed length, so that it fits in any folder the target fits in.
const char* const temporaryPattern = ".marevo-XXXXXX";

std::string cannotWrite(const std::string& name, const std::string& why) {
    return "cannot write " + name + ": " + why;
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

}  // namespace

// name must not be empty, as its last character is examined.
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
    // Each turn either returns or replaces path with what the link names. The bound ends a circle
    // such as a -> b -> a, which is reported as ELOOP.
    for (int links = 0; links < 40; ++links) {
        struct stat status;
        // lstat sees a link itself rather than its target. ENOENT therefore also covers a dangling
        // link once followed: the new file is created where the link points.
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
        // A link in /proc (as /dev/stdout leads to) names an open file, not a
        // place in a folder: write through it.
        if (insideProc(path)) return openInPlace(path, file, error);
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0) {
            error = cannotWrite(name, std::strerror(errno));
            return false;
        }
        // readlink adds no terminator; its return value is the only length.
        link.resize(static_cast<std::size_t>(length));
        if (link.rfind("/proc/", 0) == 0) return openInPlace(path, file, error);
        // A relative link counts from the folder that holds it: "out/last.png" containing
        // "run7.png" becomes "out/run7.png".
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
