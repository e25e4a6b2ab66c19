#include "host/terminal/output_charset.h"

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>

#include <iconv.h>
#include <langinfo.h>

#include "host/shared/cp437.h"

namespace kq {
namespace {

// One iconv conversion, closed when it goes.
class Converter {
 public:
  Converter(const std::string& to, const char* from)
      : cd_(iconv_open(to.c_str(), from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // `text` converted whole, or empty when it cannot be.
  std::string Convert(std::string_view text) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // the initial state
    std::string out(16 + text.size() * 8, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* to = out.data();
    size_t toLeft = out.size();
    if (iconv(cd_, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &to, &toLeft) == static_cast<size_t>(-1))
      return {};
    out.resize(out.size() - toLeft);
    return out;
  }

 private:
  iconv_t cd_;
};

// An ASCII stand-in for the box drawing, shades and arrows, or 0.
char LookAlike(uint8_t byte) {
  switch (byte) {
    case 0xB3:  // single and double verticals
    case 0xBA:
      return '|';
    case 0xC4:
      return '-';
    case 0xCD:
      return '=';
    case 0xB0:  // shades, blocks and the small square
    case 0xB1:
    case 0xB2:
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
    case 0xFE:
      return '#';
    case 0x10:  // pointers and arrows
    case 0x1A:
      return '>';
    case 0x11:
    case 0x1B:
      return '<';
    case 0x18:
    case 0x1E:
      return '^';
    case 0x19:
    case 0x1F:
      return 'v';
    default:
      // Corners, tees and crosses.
      return byte >= 0xB4 && byte <= 0xDA ? '+' : 0;
  }
}

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool IsUtf8Name(std::string_view codeset) {
  const std::string up = Upper(codeset);
  return up == "UTF-8" || up == "UTF8";
}

// The locale variable that decides LC_CTYPE, as setlocale reads them.
std::string_view CtypeLocaleName() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) return value;
  }
  return {};
}

// The table for a locale not named as UTF-8, kept here rather than handed
// back by value (a table is 8 KB); out of line, so that the UTF-8 case
// does not make room on the stack for the copy.
[[gnu::noinline]] const GlyphTable* GlyphsForOtherLocale(
    std::string& codeset) {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  if (std::setlocale(LC_CTYPE, "")) {
    codeset = nl_langinfo(CODESET);
  } else {
    codeset = CodesetOfLocaleName(CtypeLocaleName());
    if (codeset.empty()) codeset = nl_langinfo(CODESET);
  }
  static std::optional<GlyphTable> table;
  table = GlyphsForCharset(codeset);
  std::setlocale(LC_CTYPE, saved.c_str());
  return table ? &*table : nullptr;
}

}  // namespace

const GlyphTable& Utf8Glyphs() { return Cp437Utf8Table(); }

std::optional<GlyphTable> GlyphsForCharset(const std::string& codeset) {
  if (IsUtf8Name(codeset)) return Utf8Glyphs();
  Converter out(codeset + "//TRANSLIT", "UTF-8");
  Converter back("UTF-8", codeset.c_str());
  if (!out.ok() || !back.ok()) return std::nullopt;

  std::string ascii;
  for (char c = ' '; c <= '~'; ++c) ascii += c;
  if (out.Convert(ascii + "\x1b\r\n") != ascii + "\x1b\r\n")
    return std::nullopt;

  GlyphTable table;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const std::string& utf8 = Cp437ToUtf8(byte);
    std::string glyph = utf8.size() == 1 ? utf8 : out.Convert(utf8);
    // Kept when it is one character and not the converter's '?' for one
    // it has no rule for.
    const bool one = !glyph.empty() && Utf8Length(back.Convert(glyph)) == 1;
    if (!one || (glyph == "?" && utf8 != "?")) {
      const char look = LookAlike(byte);
      glyph = std::string(1, look ? look : '?');
    }
    table[static_cast<size_t>(b)] = std::move(glyph);
  }
  return table;
}

std::string CodesetOfLocaleName(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  if (IsUtf8Name(codeset)) return "UTF-8";
  return std::string(codeset);
}

const GlyphTable* GlyphsForLocale(std::string& codeset) {
  // A locale named as UTF-8 is UTF-8 whether it is installed or not, so it
  // is not loaded: that saves its tables (and iconv's module cache) a place
  // in the program's memory.
  if (CodesetOfLocaleName(CtypeLocaleName()) == "UTF-8") {
    codeset = "UTF-8";
    return &Utf8Glyphs();
  }
  return GlyphsForOtherLocale(codeset);
}

}  // namespace kq
