// The module's exported entry points over its start-up, request handling and unload.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "web/form_main.h"
#include "web/isapi.h"
#include "web/module.h"

// Translates the C interface of the host into calls on the module: settings come first, then one
// start, then requests, and termination last. Texts and bodies are copied into a request object,
// and the answer goes back through the block's callbacks. Results become the integer codes that
// the interface defines.
extern "C" int SetExtensionSetting(const char* name, const char* value) {
  if (!name || !value) return 0;
  return web::SetModuleSetting(name, value) ? 1 : 0;
}

extern "C" int GetExtensionVersion(NatalExtensionVersion* version) {
  if (version) {
    version->Version = NatalInterfaceVersion;
    std::snprintf(version->Description, sizeof version->Description, "%s", "My Intraweb Application");
  }
  // The lambda reads the settings each time a form is made.
  return web::ModuleStartup([] {
           const web::TModuleSettings& s = web::ModuleSettings();
           return std::make_unique<web::TformMain>(s.DataDir, s.NetworkBaseName);
         })
             ? 1
             : 0;
}

extern "C" uint32_t HttpExtensionProc(NatalControlBlock* block) {
  // The callbacks are checked before any work, since without them no answer could be delivered.
  if (!block || !block->WriteStatus || !block->AddHeader || !block->WriteBody) return NatalRequestError;
  try {
    web::THttpRequest request;
    request.Method = block->Method ? block->Method : "";
    request.Path = block->Path ? block->Path : "";
    request.ClientAddress = block->ClientAddress ? block->ClientAddress : "";
    if (block->Body && block->BodyLength) request.Body.assign(reinterpret_cast<const char*>(block->Body), block->BodyLength);
    // The response is complete before the first callback, so an exception while handling leaves
    // nothing half sent.
    const web::THttpResponse response = web::ModuleHandle(request);
    block->WriteStatus(block->Context, response.Status);
    for (const auto& [name, value] : response.Headers) block->AddHeader(block->Context, name.c_str(), value.c_str());
    block->WriteBody(block->Context, response.Body.data(), response.Body.size());
    return NatalRequestDone;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "natal: request failed: %s\n", e.what());
    return NatalRequestError;
  }
}

extern "C" int TerminateExtension(uint32_t) { return web::ModuleShutdown() ? 1 : 0; }
