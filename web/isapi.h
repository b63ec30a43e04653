#pragma once
// The module's extension interface: the host server loads the module once, hands it settings,
// starts it, passes every HTTP request as one control block and stops it at the end.

#include <cstddef>
#include <cstdint>

#define NATAL_EXPORT __attribute__((visibility("default")))

extern "C" {

struct NatalExtensionVersion {
  uint32_t Version;        // interface version of the module
  char Description[256];   // NUL-terminated
};

// One request and the callbacks that answer it. Every text is NUL-terminated UTF-8. The module
// reads neither the query nor the request headers, so the block carries neither.
struct NatalControlBlock {
  const char* Method;
  const char* Path;
  const uint8_t* Body;
  size_t BodyLength;
  void* Context;  // the host's own; passed back to every callback
  void (*WriteStatus)(void* context, int status);
  void (*AddHeader)(void* context, const char* name, const char* value);
  void (*WriteBody)(void* context, const char* data, size_t length);
  const char* ClientAddress;  // the visitor's IP address (the socket's peer or a trusted proxy's word)
};

inline constexpr uint32_t NatalInterfaceVersion = 2;
inline constexpr uint32_t NatalRequestDone = 1;
inline constexpr uint32_t NatalRequestError = 4;

// Sets one module setting before GetExtensionVersion; returns 0 for an unknown name.
NATAL_EXPORT int SetExtensionSetting(const char* name, const char* value);
// Starts the module; returns 0 when start-up failed (the ".err" file says why).
NATAL_EXPORT int GetExtensionVersion(NatalExtensionVersion* version);
// Serves one request; returns NatalRequestDone or NatalRequestError.
NATAL_EXPORT uint32_t HttpExtensionProc(NatalControlBlock* block);
// Stops the module: frees the sessions and runs the clean-up. Returns 1, or 0 when the clean-up
// could not save what it keeps (the module says why on standard error).
NATAL_EXPORT int TerminateExtension(uint32_t flags);

typedef int (*SetExtensionSettingFn)(const char*, const char*);
typedef int (*GetExtensionVersionFn)(NatalExtensionVersion*);
typedef uint32_t (*HttpExtensionProcFn)(NatalControlBlock*);
typedef int (*TerminateExtensionFn)(uint32_t);
}
