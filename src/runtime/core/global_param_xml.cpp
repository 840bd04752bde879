// Reading and writing a global-parameter file as XML.
#include <expat.h>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <new>

#include "platform/c_locale.hpp"
#include "runtime/core/global_param_formats.hpp"
#include "runtime/core/line_io.hpp"

namespace qel {
namespace {

struct Field {
  std::string_view element;
  std::string GlobalParamRecord::*text;
};

// In the order in which they are written.
constexpr Field fields[] = {
    {"VARNAME", &GlobalParamRecord::name},       {"TITLE", &GlobalParamRecord::title},
    {"VALUE", &GlobalParamRecord::value},        {"DEFAULT", &GlobalParamRecord::defaultValue},
    {"MIN_VALUE", &GlobalParamRecord::minValue}, {"MAX_VALUE", &GlobalParamRecord::maxValue},
    {"UNIT", &GlobalParamRecord::unit},          {"CIRCUIT_SCOPE_ID", &GlobalParamRecord::scopeId},
    {"DATA_PATH", &GlobalParamRecord::dataPath},
};

using Parser = std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)>;

Parser CreateParser() {
  Parser parser(XML_ParserCreate(nullptr), XML_ParserFree);
  if (!parser) throw std::bad_alloc();
  return parser;
}

int EvalOrder(const char** attributes) {
  for (; *attributes != nullptr; attributes += 2) {
    if (attributes[0] != std::string_view("EVAL_ORDER")) continue;
    if (const auto order = platform::ScanInt(attributes[1])) return order->value;
  }
  return -1;
}

// Ignores a field outside a parameter, and a parameter outside the list.
class XmlReader {
 public:
  std::optional<GlobalParamFileEntries> Read(std::FILE* stream) {
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), Handler<&XmlReader::Start>, Handler<&XmlReader::End>);
    XML_SetCharacterDataHandler(parser_.get(), Handler<&XmlReader::Characters>);
    std::array<char, 2048> chunk;
    for (bool last = false; !last;) {
      const std::size_t length = std::fread(chunk.data(), 1, chunk.size(), stream);
      last = length < chunk.size();
      if (XML_Parse(parser_.get(), chunk.data(), static_cast<int>(length), last) == XML_STATUS_OK) continue;
      if (thrown_) std::rethrow_exception(thrown_);
      std::fprintf(stderr, "%s at line %lu\n", XML_ErrorString(XML_GetErrorCode(parser_.get())),
                   static_cast<unsigned long>(XML_GetCurrentLineNumber(parser_.get())));
      return std::nullopt;
    }
    return std::move(entries_);
  }

 private:
  // No exception may pass through the parser, which is C.
  template <auto method, class... Arguments>
  static void Handler(void* self, Arguments... arguments) {
    auto& reader = *static_cast<XmlReader*>(self);
    try {
      (reader.*method)(arguments...);
    } catch (...) {
      reader.thrown_ = std::current_exception();
      XML_StopParser(reader.parser_.get(), XML_FALSE);
    }
  }

  void Start(std::string_view element, const char** attributes) {
    text_.clear();
    if (element == "GLOBAL_PARAMS_LIST") inList_ = true;
    if (element == "PARAMETER" && inList_) entry_.emplace().record.evalOrder = EvalOrder(attributes);
    if (element == "ENUM") enumHasString_ = false;
  }

  void Characters(const char* piece, int length) { text_.append(piece, length); }

  void End(std::string_view element) {
    if (element == "GLOBAL_PARAMS_LIST") inList_ = false;
    if (entry_ && element == "PARAMETER") {
      entries_.push_back(std::move(*entry_));
      entry_.reset();
    }
    if (entry_) StoreField(*entry_, element);
    text_.clear();
  }

  void StoreField(GlobalParamFileEntry& entry, std::string_view element) {
    GlobalParamRecord& record = entry.record;
    if (element == "TYPE") {
      if (text_ == "1" || text_ == "2" || text_ == "3") record.type = static_cast<GlobalParamType>(text_[0] - '0');
    } else if (element == "ENUM_STRING") {
      record.enumStrings.push_back(text_);
      enumHasString_ = true;
    } else if (element == "ENUM") {
      // An empty string is written without its element, and must keep its place in the enumeration.
      if (!enumHasString_) record.enumStrings.emplace_back();
    } else if (const Field* field = std::ranges::find(fields, element, &Field::element); field != std::end(fields)) {
      record.*field->text = text_;
      entry.hasDataPathElement |= element == "DATA_PATH";
    }
  }

  Parser parser_ = CreateParser();
  std::exception_ptr thrown_;
  GlobalParamFileEntries entries_;
  std::optional<GlobalParamFileEntry> entry_;
  std::string text_;  // since the last tag
  bool inList_ = false;
  bool enumHasString_ = false;
};

std::string FieldLine(std::size_t tabs, std::string_view element, std::string_view text) {
  if (text.empty()) return "";
  const std::string name(element);
  return std::string(tabs, '\t') + "<" + name + ">" + EscapeXml(text) + "</" + name + ">\n";
}

std::string ParameterElement(const GlobalParamRecord& record) {
  std::string xml = "\t<PARAMETER EVAL_ORDER=\"" + std::to_string(record.evalOrder) + "\">\n";
  xml += FieldLine(2, "TYPE", std::to_string(static_cast<int>(record.type)));
  for (const Field& field : fields) xml += FieldLine(2, field.element, record.*field.text);
  if (!record.enumStrings.empty()) {
    xml += "\t\t<ENUM_LIST>\n";
    for (const std::string& text : record.enumStrings) {
      xml += "\t\t\t<ENUM>\n" + FieldLine(4, "ENUM_STRING", text) + "\t\t\t</ENUM>\n";
    }
    xml += "\t\t</ENUM_LIST>\n";
  }
  return xml + "\t</PARAMETER>\n";
}

}  // namespace

std::optional<GlobalParamFileEntries> ReadXmlParamFile(const std::string& path) {
  const File file(path, "r");
  if (!file) return std::nullopt;
  return XmlReader().Read(file.get());
}

std::optional<std::string> FormatXmlParamFile(std::span<const GlobalParamRecord> records) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE GP>\n<GLOBAL_PARAMS_LIST>\n";
  for (const GlobalParamRecord& record : records) xml += ParameterElement(record);
  xml += "</GLOBAL_PARAMS_LIST>\n";

  // Control characters and bytes that are not UTF-8 have no escape; the parser knows best which they are.
  const bool wellFormed =
      XML_Parse(CreateParser().get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
  if (!wellFormed) return std::nullopt;
  return xml;
}

std::string EscapeXml(std::string_view text) {
  constexpr std::string_view special = "&<>\"'";
  constexpr std::string_view entities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
  std::string escaped;
  for (const char& c : text) {
    const std::size_t index = special.find(c);
    escaped += index == std::string_view::npos ? std::string_view(&c, 1) : entities[index];
  }
  return escaped;
}

}  // namespace qel
