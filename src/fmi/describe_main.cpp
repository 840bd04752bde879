// The program that writes a unit's modelDescription.xml to the path it is given.

#include <cstdio>
#include <exception>
#include <string>

#include "fmi/model_description.hpp"

int main(int argc, char** argv) try {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <modelDescription.xml>\n", argv[0]);
    return 2;
  }
  const std::string xml = fmi::ToXml(fmi::DescribeUnit());
  std::FILE* file = std::fopen(argv[1], "w");
  if (!file || std::fputs(xml.c_str(), file) == EOF || std::fclose(file) == EOF) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
  return 1;
}
