/*
 * Writes a file under a temporary name, path plus ".part", and renames it once the content is
 * flushed and closed.
 */
#include "platform/headless/file_output.h"

#include <cerrno>
#include <cstring>

namespace velorin {

bool WriteFileAtomically(const std::string& path,
                         const std::function<bool(std::FILE*, std::string&)>& write,
                         std::string& error) {
  const std::string temp = path + ".part";
  auto fail = [&](const std::string& reason) {
    error = "cannot write '" + path + "': " + reason;
    std::remove(temp.c_str());
    return false;
  };
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    // Nothing was opened, so this skips fail and its removal of the temporary file.
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::string reason;
  const bool produced = write(f, reason);
  const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  // fclose may change errno, so the flush's value is kept for the message.
  const int savedErrno = errno;
  const bool closed = std::fclose(f) == 0;
  // The stream is closed by now, and the writer's own reason goes before any flush or close error.
  if (!produced) return fail(reason);
  if (!flushed || !closed) return fail(std::strerror(flushed ? errno : savedErrno));
#ifdef _WIN32
  // rename() does not replace an existing file there.
  std::remove(path.c_str());
#endif
  if (std::rename(temp.c_str(), path.c_str()) != 0) return fail(std::strerror(errno));
  return true;
}

}  // namespace velorin
