#pragma once
// The web module as the host sees it: the shared library loaded once and its four entry points.

#include <string>

#include "web/isapi.h"

namespace host {

class ExtensionModule {
 public:
  ExtensionModule() = default;
  ~ExtensionModule();
  ExtensionModule(const ExtensionModule&) = delete;
  ExtensionModule& operator=(const ExtensionModule&) = delete;

  // Loads the library and resolves its entry points; false (with a message) when it cannot.
  bool Load(const std::string& file);

  SetExtensionSettingFn SetSetting = nullptr;
  GetExtensionVersionFn Start = nullptr;
  HttpExtensionProcFn Serve = nullptr;
  TerminateExtensionFn Stop = nullptr;

 private:
  void* handle_ = nullptr;
};

}  // namespace host
