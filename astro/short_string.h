#pragma once
// Text of a fixed capacity, stored in place: a length and up to Capacity one-byte characters
// (code-page bytes, not UTF-8). Assigning a longer text keeps its first Capacity characters.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace astro {

template <std::size_t Capacity>
class TShortString {
  static_assert(Capacity > 0 && Capacity <= 255, "a short string holds at most 255 characters");

 public:
  static constexpr std::size_t kCapacity = Capacity;

  constexpr TShortString() = default;
  constexpr TShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit by design
  constexpr TShortString(const char* text) : TShortString(std::string_view(text)) {}
  constexpr TShortString(std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes) {
      if (length_ == Capacity) break;
      chars_[length_++] = static_cast<char>(c);
    }
  }

  // Keeps the first Capacity characters of text.
  constexpr void Assign(std::string_view text) {
    const std::size_t n = std::min(text.size(), Capacity);
    for (std::size_t i = 0; i < n; ++i) chars_[i] = text[i];
    for (std::size_t i = n; i < Capacity; ++i) chars_[i] = '\0';
    length_ = static_cast<uint8_t>(n);
  }
  constexpr TShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  constexpr TShortString& operator=(const char* text) {
    Assign(text);
    return *this;
  }

  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr std::string_view view() const { return {chars_.data(), length_}; }
  std::string str() const { return std::string(view()); }
  constexpr operator std::string_view() const { return view(); }  // NOLINT: implicit by design

  // Character i (0-based) of the text; i must be below size().
  constexpr char operator[](std::size_t i) const { return chars_[i]; }
  // Character i as a code 0..255.
  constexpr uint8_t Code(std::size_t i) const { return static_cast<uint8_t>(chars_[i]); }

  constexpr bool operator==(const TShortString& o) const { return view() == o.view(); }
  constexpr bool operator==(std::string_view o) const { return view() == o; }

 private:
  uint8_t length_ = 0;
  std::array<char, Capacity> chars_{};
};

}  // namespace astro
