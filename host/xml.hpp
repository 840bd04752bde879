// An XML file as a tree of elements and attributes, which is all that a model description holds.
#pragma once

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct XmlElement {
  std::string name;
  std::map<std::string, std::string, std::less<>> attributes;
  std::vector<XmlElement> children;

  bool Has(std::string_view attribute) const { return attributes.contains(attribute); }

  // Empty when there is no such attribute.
  std::string Attribute(std::string_view attribute) const;

  // The first child of that name, or null.
  const XmlElement* Child(std::string_view childName) const;

  // The children of that child; none when it is absent.
  std::span<const XmlElement> List(std::string_view childName) const;
};

// The root element. Throws Error.
XmlElement ReadXml(const std::filesystem::path& path);

}  // namespace host
