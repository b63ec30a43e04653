#pragma once
// Digests of page content for the Content-Security-Policy header.

#include <string>
#include <string_view>

namespace web {

// "'sha256-...'": the CSP source expression that allows an inline script or style element whose
// text is exactly `text`.
std::string CspHashSource(std::string_view text);

}  // namespace web
