// Finding a table by its file name, asking what kind it is, and reading files of plain text lines.
#pragma once

#include <optional>
#include <string>

#include "runtime/core/global_system.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/data/tables/table_header.hpp"
#include "runtime/data/tables/table_registry.hpp"

namespace qel {

enum class IfUnopened { staySilent, warn };

// Opens the name with its circuit name and environment variable expanded. A name that has neither is also tried in the
// working directory. With warn, each path tried is told of unless there is nothing of that name: one that leads to no
// regular file, such as a directory, a FIFO or a device, as there but unreadable, and any other with the system's
// reason, such as a file that the user may not read or a name that is too long.
File OpenTableFile(const GlobalSystem& system, const std::string& name, const char* mode = "r",
                   IfUnopened ifUnopened = IfUnopened::staySilent);

// ReadTableHeader, which also names the file if its header is faulty.
std::optional<TableHeader> ReadHeaderOfFile(const std::string& name, std::FILE* stream);

// What the file declares, or else the format of the embedded copy.
TableFormat GetTableFileFormat(GlobalSystem& system, const std::string& name);

// The axis tokens, possibly none at all; nothing if there is no such table or its header is faulty.
std::optional<TextSlots> GetTableFileTokens(GlobalSystem& system, const std::string& name);

// Whether a table that has been read from a file is kept for the rest of the run, as it is by default.
void rtable_cache_mode(GlobalSystem& system, bool enabled);
bool IsTableCacheEnabled(GlobalSystem& system);

// The order in which every table is looked for: the cached copy, the file, the embedded copy. A file that opens wins
// even if it then cannot be read, so that a user's faulty data is never silently replaced; one that does not open is
// passed over, with a warning unless there is no entry of that name at all.
//   fetch(origin) and read(stream) give the table or nothing; reportMissing() is called if there is none anywhere.
template <class Table>
std::optional<Table> LookUpTable(GlobalSystem& system, const std::string& name, auto fetch, auto read,
                                 auto reportMissing) {
  std::optional<Table> table = fetch(TableOrigin::cached);
  if (table) return table;

  if (const File file = OpenTableFile(system, name, "r", IfUnopened::warn)) {
    table = read(file.get());
    if (table && IsTableCacheEnabled(system)) TableRegistry<Table>::Add(system, name, *table, TableOrigin::cached);
  } else {
    table = fetch(TableOrigin::embedded);
    if (!table) reportMissing();
  }
  return table;
}

void ReportMissingTable(const std::string& name);
// Names the file after a complaint about its data that does not.
void ReportFaultyFile(const std::string& name);
// The same without line ends, as the readers of text lines and of XY tables say it.
void ReportMissingTableInLine(const std::string& name);

enum class IfMissing { staySilent, report };

// The lines that are not blank, without leading blanks and line ends. A file that has none is reported as empty.
std::optional<TextLines> rtableml(GlobalSystem& system, const std::string& name, CommentLines comments,
                                  IfMissing ifMissing);
inline std::optional<TextLines> rtablemlv(GlobalSystem& system, const std::string& name, CommentLines comments) {
  return rtableml(system, name, comments, IfMissing::report);
}

}  // namespace qel
