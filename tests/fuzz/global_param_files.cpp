// A global-parameter file of either format. What was read must survive being written, and being declared.
#include "runtime/core/global_param_files.hpp"

#include "runtime/core/at_end.hpp"
#include "runtime/core/global_param_formats.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/paths.hpp"
#include "tests/fuzz/harness.hpp"

namespace qel {
namespace {

template <class Writer, class Reader>
void WriteAndReadAgain(const GlobalParamRecordList& records, Writer format, Reader read) {
  // A format may decline the records, which is no failure; only what was actually written has to
  // be readable.
  const std::optional<std::string> written = format(records);
  if (!written) return;
  const std::optional<GlobalParamFileEntries> entries = read(fuzz::AsFile(*written, "again"));
  fuzz::Require(entries && entries->size() == records.size(), "what was written can be read");
  for (const GlobalParamFileEntry& entry : *entries) fuzz::Require(entry.complete, "no written line is dropped");
}

void Read(std::string_view input) {
  const bool xml = input.starts_with('<');
  // The first byte decides the format. The name has to agree with the file set and the run file
  // names built below, whose circuit is "Xml" or "Text" followed by an underscore, so that the
  // later calls look for this same file.
  const std::string path = fuzz::AsFile(input, xml ? "Xml_.qelgp" : "Text_.gp");
  const std::optional<GlobalParamRecordList> records = GPReadFile(path);
  if (!records) return;
  WriteAndReadAgain(*records, FormatXmlParamFile, ReadXmlParamFile);
  WriteAndReadAgain(*records, FormatTextParamFile, ReadTextParamFile);

  const GlobalParamFileSet set{xml ? "Xml" : "Text", std::string(DirName(path)), ""};
  GPReadAllNames(set);
  // The parity of the input's length selects the revision, so both are reached without spending a
  // byte of the file on the choice.
  RuntimeContext context(input.size() % 2 == 0 ? Revision::newer : Revision::older);
  GlobalSystem system(context, {});
  SetRunFileNames(system.runFiles, set.directory + "/" + set.circuit + "_");
  QelReadGPFile(system);
  std::string message;
  // Evaluation follows the reading, since the expressions in the file may refer to parameters
  // declared further down.
  EvaluateGlobalParams(system, HostValues::keep, message);
  QelcallAtEnd(system, 0);
}

}  // namespace
}  // namespace qel

void fuzz::FuzzOne(std::string_view input) { qel::Read(input); }
