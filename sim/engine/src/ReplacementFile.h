// A file written beside its target and renamed over it only when complete, so that a save
// that fails part-way (a full disk, a file size limit) leaves the old file as it was.
#ifndef VORPA_SIM_REPLACEMENT_FILE_H
#define VORPA_SIM_REPLACEMENT_FILE_H

#include <string>

namespace vorpasim {

class ReplacementFile {
  public:
    // Creates the temporary file in the target's folder (the folder of the file a symbolic
    // link points at, so that the link stays a link). A target that exists and is no regular
    // file, such as a device or a pipe, is opened to be written directly. Throws
    // EngineError(ProjectFile).
    explicit ReplacementFile(const std::wstring& target);
    // Removes the temporary file unless commit() put it in place.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Throws EngineError(ProjectFile) naming the target and the reason.
    void write(const std::string& bytes);
    // Flushes the content to disk and renames the file over the target, which keeps its
    // permissions. Throws EngineError(ProjectFile); the target is then untouched.
    void commit();

  private:
    void createTemporary();
    [[noreturn]] void fail(int error) const;

    std::wstring m_Target;  // as the caller named it, for messages
    std::string m_Destination;
    std::string m_TemporaryPath;  // empty when writing directly
    int m_Descriptor = -1;
    bool m_Committed = false;
};

}  // namespace vorpasim

#endif
