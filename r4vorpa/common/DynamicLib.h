#pragma once

namespace Common {

// Sole owner of one dynamic-loader handle. Failures show only as a null handle or a null
// symbol address; callers turn those into their own errors.
class DynamicLib {
  public:
    // A null path leaves the object closed without touching the loader.
    explicit DynamicLib(const char* path = nullptr);
    virtual ~DynamicLib();

    DynamicLib(const DynamicLib&) = delete;
    DynamicLib& operator=(const DynamicLib&) = delete;

    // A null path yields the loader's handle for the program itself. A handle held before
    // the call is released once the new one is in place, so re-opening never leaks a
    // loader reference.
    virtual bool Open(const char* path);
    virtual void Close();
    // Without a handle the lookup runs in the process-wide default scope.
    virtual void* GetProcAddress(const char* name);
    virtual bool Valid() const;

  private:
    void* m_Handle = nullptr;
};

}  // namespace Common
