/*
 * Builds a tree of elements from an XML file with the expat parser. ReadXml hands expat a stack of
 * open elements; each start tag pushes one and each end tag moves the finished one into its
 * parent. Text between tags is not kept, as no handler is set for it.
 */
#include "host/xml.hpp"

#include <expat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "host/error.hpp"

namespace host {
namespace {

// The elements whose end tags are still to come, beneath one that stands for the document.
using OpenElements = std::vector<XmlElement>;

// noexcept, since an exception must not travel through expat's C code. The attributes come as
// names and values in turn, ended by a null.
void StartElement(void* data, const char* name, const char** attributes) noexcept {
  XmlElement& element = static_cast<OpenElements*>(data)->emplace_back(XmlElement{.name = name});
  for (; *attributes; attributes += 2) element.attributes.emplace(attributes[0], attributes[1]);
}

void EndElement(void* data, const char*) noexcept {
  auto& open = *static_cast<OpenElements*>(data);
  // The parent is the last but one. For <a><b/></a> the stack grows to document, a, b; then b
  // moves into a, and a into the document. The bottom element ensures that even the root has a
  // parent.
  open[open.size() - 2].children.push_back(std::move(open.back()));
  open.pop_back();
}

}  // namespace

std::string XmlElement::Attribute(std::string_view attribute) const {
  const auto found = attributes.find(attribute);
  return found == attributes.end() ? "" : found->second;
}

const XmlElement* XmlElement::Child(std::string_view childName) const {
  // The pointer leads into this element's own children, so it is good only while the tree is kept
  // unchanged.
  const auto found = std::ranges::find(children, childName, &XmlElement::name);
  return found == children.end() ? nullptr : &*found;
}

std::span<const XmlElement> XmlElement::List(std::string_view childName) const {
  const XmlElement* list = Child(childName);
  return list ? list->children : std::span<const XmlElement>();
}

XmlElement ReadXml(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("cannot open " + path.string());
  const std::string text(std::istreambuf_iterator<char>(file), {});

  OpenElements open(1);
  const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
  XML_SetUserData(parser.get(), &open);
  XML_SetElementHandler(parser.get(), StartElement, EndElement);
  if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) != XML_STATUS_OK) {
    throw Error(path.string() + ":" + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                XML_ErrorString(XML_GetErrorCode(parser.get())));
  }
  // A document that parsed has exactly one root, so the bottom element has one child here.
  return std::move(open.front().children.front());
}

}  // namespace host
