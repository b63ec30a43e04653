/*
 * Loads the web module with dlopen and resolves its four entry points, which may be called only
 * after Load returned true and while this object lives.
 */
#include "web/host/extension_module.h"

#include <dlfcn.h>

#include <cstdio>

namespace host {

bool ExtensionModule::Load(const std::string& file) {
  // RTLD_NOW makes an unresolved function fail here, at startup, rather than during a request.
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    std::fprintf(stderr, "natal-server: cannot load %s: %s\n", file.c_str(), dlerror());
    return false;
  }
  SetSetting = reinterpret_cast<SetExtensionSettingFn>(dlsym(handle_, "SetExtensionSetting"));
  Start = reinterpret_cast<GetExtensionVersionFn>(dlsym(handle_, "GetExtensionVersion"));
  Serve = reinterpret_cast<HttpExtensionProcFn>(dlsym(handle_, "HttpExtensionProc"));
  Stop = reinterpret_cast<TerminateExtensionFn>(dlsym(handle_, "TerminateExtension"));
  if (!SetSetting || !Start || !Serve || !Stop) {
    std::fprintf(stderr, "natal-server: %s lacks the extension entry points\n", file.c_str());
    return false;
  }
  return true;
}

ExtensionModule::~ExtensionModule() {
  // Also closes a library whose entry points were incomplete.
  if (handle_) dlclose(handle_);
}

}  // namespace host
