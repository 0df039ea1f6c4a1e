// IniDocument: a skin file of any bytes, loaded from the device and asked
// for every key of the skin format (with its type's getter) and every key
// it holds (with each getter). What was stored must have the shape the reader promises.
#include <cstring>

#include "fuzz_support.h"
#include "skin.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;

namespace {

bool HasByte(const std::string& s, char c) { return s.find(c) != std::string::npos; }

void AskEverything(const IniDocument& doc, const char* section, const char* key) {
  (void)doc.GetInt(section, key, -7);
  (void)doc.GetUInt(section, key, 7);
  (void)doc.GetBool(section, key, true);
  (void)doc.GetString(section, key, WideString(TEXT("default")));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDevice().WriteFile("skin.skn", std::string(reinterpret_cast<const char*>(data), size));
  IniDocument doc;
  FuzzCheck(doc.LoadFile(TEXT("\\skin.skn")), "a file of the device loads to its end");
  // The skin's keys as the skin loader asks for them, by their type.
  for (const SkinKeyInfo& key : SkinKeys()) {
    switch (key.type) {
      case SkinKeyType::Colour24:
      case SkinKeyType::Colour32:
      case SkinKeyType::Enum: (void)doc.GetUInt(key.section, key.key, 1); break;
      case SkinKeyType::Int:
      case SkinKeyType::FontSize: (void)doc.GetInt(key.section, key.key, -1); break;
      case SkinKeyType::Bool: (void)doc.GetBool(key.section, key.key, true); break;
      case SkinKeyType::Text:
      case SkinKeyType::File: (void)doc.GetString(key.section, key.key, WideString()); break;
    }
  }
  for (const auto& [name, section] : doc.Sections()) {
    FuzzCheck(!name.empty() && !HasByte(name, '#') && !HasByte(name, '\n'), "section names are cut and trimmed");
    auto bracket = [](char c) { return c == '[' || c == ']'; };
    FuzzCheck(!bracket(name.front()) && !bracket(name.back()), "section names lose their outer brackets");
    for (const auto& [key, value] : section.Values()) {
      FuzzCheck(!key.empty() && !HasByte(key, '=') && !HasByte(key, '#') && !HasByte(key, '\n'),
                "keys end at the first '=' and hold no comment");
      FuzzCheck(!HasByte(value, '#') && !HasByte(value, '\n'), "values hold no comment and no line end");
      AskEverything(doc, name.c_str(), key.c_str());
    }
  }
  return 0;
}
