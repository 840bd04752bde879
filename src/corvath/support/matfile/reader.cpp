/*
 * Opens a matrix file and reads its matrices one after another. Opening recognises the form from
 * the first bytes and, unless the class is "NoClass", reads and checks a leading class matrix,
 * which may also switch the layout for what follows. Each mat4GetMatrix then reads a header into
 * file.matrix, compares it with the request, chooses the storage and reads the elements. The
 * stream's position carries over from call to call, so header and elements must be consumed in
 * this order.
 */
#include "corvath/support/matfile/reader.hpp"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "corvath/support/matfile/binary_form.hpp"
#include "corvath/support/matfile/elements.hpp"
#include "corvath/support/matfile/form_readers.hpp"
#include "corvath/support/text/print.hpp"

namespace corvath {
namespace {

using enum Mat4Type;

// Rows without elements take memory here but no room on file, so the file's size does not bound them.
constexpr std::int32_t mostEmptyRows = 1 << 20;

// The reason completes a sentence after "because" and gets its full stop here. The dimensions
// shown are those found on file, not those requested.
int Refuse(int code, const Mat4ReadFile& file, const std::string& reason) {
  const Mat4Header& header = file.matrix;
  return mat4::Fail(code, "Error when reading matrix \"%.400s(%d,%d)\" from file \"%.400s\",\nbecause %s.\n",
                    header.name.c_str(), header.nrow, header.ncol, file.fileName.c_str(), reason.c_str());
}

// Only text against numbers is a conflict. A request for integers accepts a file of doubles, since
// the elements are converted on reading, and voidMatrix accepts everything.
int CheckKind(const Mat4ReadFile& file, Mat4Type requested) {
  const Mat4Type found = file.matrix.type;
  if (requested == voidMatrix || (requested == charMatrix) == (found == charMatrix)) return mat4::ok;
  if (found == charMatrix) {
    return Refuse(mat4::mismatch, file,
                  "matrix should be of type \"integer\", \"real\" or \"double\"\nand not of type \"char\"");
  }
  const char* word = found == integerMatrix ? "integer" : found == realMatrix ? "real" : "double";
  return Refuse(mat4::mismatch, file, sprintfC("matrix should be of type \"char\" and not of type \"%s\"", word));
}

// The request's dimensions are conditions: a positive one must match exactly, a negative one is an
// upper limit, and 0 accepts any size. A request of 3 by -80 takes 3 rows of at most 80 columns.
int mat4CheckMatrixHeader(const Mat4ReadFile& file, const Mat4Matrix& request) {
  if (const int code = CheckKind(file, request.type())) return code;

  const Mat4Header& header = file.matrix;
  const struct {
    const char* word;
    std::int32_t found;
    // 64 bits, so that the limit can be negated even for the smallest 32-bit value.
    std::int64_t required;
  } dimensions[] = {{"row", header.nrow, request.nrow}, {"column", header.ncol, request.ncol}};

  // Both dimensions are tested for a negative sign before anything else, so that 0 by -1 is
  // refused instead of passing as empty. ShapeOf relies on this later.
  for (const auto& [word, found, required] : dimensions) {
    if (found >= 0) continue;
    return mat4::Fail(mat4::unreadable,
                      "Wrong %s dimension (= %d) of matrix \"%.400s\" on file \"%.400s\".\nDimension must be >= 0.\n",
                      word, found, header.name.c_str(), file.fileName.c_str());
  }
  // An empty matrix is accepted whatever dimensions were requested, because this returns before
  // they are compared. The code is 0 and reading goes on, but the message is set all the same.
  if (header.nrow == 0 || header.ncol == 0) return Refuse(mat4::ok, file, "number of matrix elements is zero");
  for (const auto& [word, found, required] : dimensions) {
    if (required <= 0 || found == required) continue;
    return Refuse(mat4::mismatch, file, sprintfC("%s dimension = %ld required", word, required));
  }
  for (const auto& [word, found, required] : dimensions) {
    if (required >= 0 || found <= -required) continue;
    return Refuse(mat4::mismatch, file, sprintfC("%s dimension <= %ld required", word, -required));
  }
  return mat4::ok;
}

// Chooses the storage to fill, which can differ from the request, so a caller has to look at the
// type of the result.
Mat4Type DeliveredType(Mat4Type requested, Mat4Type onFile, Mat4Type preferred) {
  const auto isFloating = [](Mat4Type type) { return type == realMatrix || type == doubleMatrix; };
  // The preference only decides between the two floating types: doubles on file with realMatrix
  // preferred arrive as float, while integers and texts keep their type.
  if (requested == voidMatrix) return isFloating(onFile) && isFloating(preferred) ? preferred : onFile;
  // Single precision on file is not widened: a request for double gets float storage, in the same
  // arrangement by columns or by rows.
  if (onFile == realMatrix && requested == doubleMatrix) return realMatrix;
  if (onFile == realMatrix && requested == doubleRowMatrix) return realRowMatrix;
  return requested;
}

int FailStorage(const Mat4ReadFile& file) {
  const Mat4Header& header = file.matrix;
  return mat4::Fail(mat4::unreadable,
                    "Error when reading numeric matrix \"%.400s(%d,%d)\" from file\n\"%.400s\", since it is not "
                    "possible to allocate storage for\n%ld numeric elements.\n",
                    header.name.c_str(), header.nrow, header.ncol, file.fileName.c_str(),
                    std::int64_t{header.nrow} * header.ncol);
}

int FailTextStorage(const Mat4ReadFile& file) {
  const Mat4Header& header = file.matrix;
  // The product of the dimensions fits an int here, because GetData has already turned away
  // anything above INT32_MAX elements.
  return mat4::Fail(mat4::unreadable,
                    "Error when reading text matrix \"%.400s(%d,%d)\" from file \"%.400s\",\n"
                    "since it is not possible to allocate storage for\n%d characters.\n",
                    header.name.c_str(), header.nrow, header.ncol, file.fileName.c_str(), header.nrow * header.ncol);
}

int GetData(const Mat4ReadFile& file, Mat4Matrix& matrix, bool trimBlanks) {
  // Relies on the order of Mat4Type, where charMatrix and the two row types come last.
  const bool storedByRows = matrix.type() >= charMatrix;
  // The second test covers what the first lets through: 2000000 rows of 0 columns have no
  // elements, but would still take one string or vector each.
  if (mat4::ShapeOf(matrix).count() > INT32_MAX || (storedByRows && matrix.ncol == 0 && matrix.nrow > mostEmptyRows)) {
    return FailStorage(file);
  }
  try {
    // Allocations at any depth of either reader end in the handler below, so the readers need no
    // checks of their own and callers see an ordinary code.
    return file.format == Mat4Format::text ? mat4GetTextData(file, matrix)
                                           : mat4GetBinaryData(file, matrix, trimBlanks);
  } catch (const std::bad_alloc&) {
    return matrix.type() == charMatrix ? FailTextStorage(file) : FailStorage(file);
  }
}

// A text file begins with "#1", and no binary header begins with that first byte.
int RecogniseForm(Mat4ReadFile& file) {
  std::FILE* stream = file.fp.get();
  const int first = std::getc(stream);
  if (first == EOF) {
    return mat4::Fail(mat4::open::failed, "Error reading first character from file \"%.400s\":\n%.400s\n",
                      file.fileName.c_str(), mat4::ShortReadReason(file));
  }
  if (first != '#') {
    // The byte belongs to the first binary header, which has to be read from its beginning.
    std::ungetc(first, stream);
    file.format = Mat4Format::binary;
    return mat4::ok;
  }

  const int second = std::getc(stream);
  // The text form leaves file.format at its initial value. Both characters are consumed, and the
  // rest of the first line is still to be read.
  if (second == '1') return mat4::ok;
  // A file that holds only "#" has ended too early, which gets another code than a read error.
  if (second == EOF) {
    return mat4::FailHeader(std::feof(stream) ? mat4::open::endsBeforeClassMatrix : mat4::open::failed, file,
                            mat4::ShortReadReason(file));
  }
  return mat4::Fail(mat4::open::failed,
                    "Error reading format and version information in first line of \n"
                    "file \"%.400s\": \"#1\" expected, but \"#%c\" found.\n",
                    file.fileName.c_str(), second);
}

int GetClassMatrix(Mat4ReadFile& file) {
  file.Aclass = mat4InitMatrix(charMatrix);
  // Aclass serves as the request: it demands text, but no name and no size. A mismatch is
  // therefore taken to mean that the first matrix is numeric.
  const int code = mat4GetNextMatrix(file, file.Aclass);
  if (code == mat4::ok) return mat4::ok;
  if (code == mat4::mismatch) return mat4::open::numericClassMatrix;
  // The header reader calls a partly present header unreadable. For the first matrix, a file of 12
  // bytes, less than the 20 of a header, is reported as ending before the class matrix instead.
  const bool shorterThanAHeader = file.format == Mat4Format::binary && std::feof(file.fp.get()) &&
                                  std::cmp_less(std::ftell(file.fp.get()), sizeof(mat4::BinaryHeader));
  return code == mat4::noMatrix || shorterThanAHeader ? mat4::open::endsBeforeClassMatrix : mat4::open::failed;
}

// The rows have fixed roles: class name, version, description and, optionally, the layout. The
// name of the matrix is compared first, so that a file with another beginning is reported as such
// and not as one with too few rows.
int CheckClassMatrix(Mat4ReadFile& file, std::string_view className, std::optional<std::string_view> version) {
  const auto refuse = [&](int code, const std::string& reason) {
    return mat4::Fail(code, "Not possible to read matrices from file \"%.400s\",\nbecause %s", file.fileName.c_str(),
                      reason.c_str());
  };
  const std::string& name = file.Aclass.name;
  const auto& rows = std::get<mat4::TextRows>(file.Aclass.data);

  if (name != "class" && name != "Aclass") {
    return refuse(
        mat4::open::wrongClass,
        sprintfC("the first matrix on file (=\"%.400s\")\nhas not the name \"class\" or \"Aclass\".\n", name.c_str()));
  }
  // The accesses to rows[0] and rows[1] below depend on this test.
  if (rows.size() < 3) {
    return refuse(mat4::open::failed,
                  "matrix \"Aclass\" has less than 3 rows.\n(in the first row the class-name, in the second row\n"
                  "the version-number and in the third row the description text\nmust be stored)\n");
  }
  if (rows[0] != className) {
    return refuse(mat4::open::wrongClass, sprintfC("the class name (= \"%.400s\") does not correspond to\n"
                                                   "the required class name (= \"%.400s\").\n"
                                                   "Note, that the class name is stored in the first row\n"
                                                   "of the first matrix \"Aclass\" on file.\n",
                                                   rows[0].c_str(), std::string(className).c_str()));
  }
  // Without a required version, any version is accepted.
  if (version && rows[1] != *version) {
    return refuse(mat4::open::wrongVersion, sprintfC("the version number  (= \"%.400s\") does not correspond to\n"
                                                     "the required version number (= \"%.400s\").\n"
                                                     "Note, that the version number is stored in the second row\n"
                                                     "of the first matrix \"Aclass\" on file.\n",
                                                     rows[1].c_str(), std::string(*version).c_str()));
  }
  // Takes effect from the next matrix on; the class matrix itself has already been read in the
  // initial layout.
  if (rows.size() > 3 && rows[3] == "binTrans") file.bstruct = Mat4Layout::binTrans;
  return mat4::ok;
}

// Returns at the first failure and leaves the stream open in file.fp, since mat4GetOpen closes it
// for all of these paths.
int Open(Mat4ReadFile& file, std::string_view className, std::optional<std::string_view> version) {
  auto [stream, failure] = platform::OpenForReading(file.fileName, "rb");
  file.fp = std::move(stream);
  if (!file.fp) {
    return mat4::Fail(mat4::open::failed, "Not possible to open file \"%.400s\": %.400s\n", file.fileName.c_str(),
                      failure.Text());
  }
  if (const int code = RecogniseForm(file)) return code;
  // The stream now stands at the first matrix, which the caller gets like any other. The layout
  // stays at its initial value, as no class matrix could change it.
  if (className == "NoClass") return mat4::ok;
  if (const int code = GetClassMatrix(file)) return code;
  return CheckClassMatrix(file, className, version);
}

}  // namespace

int mat4GetOpen(const std::string& fileName, std::string_view className, std::optional<std::string_view> version,
                Mat4ReadFile& file) {
  // Replaces the whole state, so nothing of a file opened earlier through the same object remains.
  file = {.fileName = fileName};
  const int code = Open(file, className, version);
  if (code != mat4::ok) mat4GetClose(file);
  return code;
}

// `matrix` is both request and result: its name, type and dimensions state what is wanted, and it
// is replaced only on success. A caller that reuses it for the next matrix must therefore reset
// it, or the last result becomes the new condition.
int mat4GetMatrix(Mat4ReadFile& file, Mat4Matrix& matrix, Mat4Type preferredType, bool trimBlanks) {
  if (!file.fp) return mat4::FailNotOpen();
  // Otherwise a message about a failed header could show the name and size of the previous matrix.
  file.matrix = {};
  const auto getHeader = file.format == Mat4Format::text ? mat4GetTextHeader : mat4GetBinaryHeader;
  if (const int code = getHeader(file, matrix.name)) return code;
  // If a binary matrix is refused here, its elements are still unread, so the stream does not
  // stand at the next header.
  if (const int code = mat4CheckMatrixHeader(file, matrix)) return code;

  const Mat4Header& header = file.matrix;
  Mat4Matrix read = {header.name, header.nrow, header.ncol,
                     mat4InitMatrix(DeliveredType(matrix.type(), header.type, preferredType)).data};
  // Elements go into a separate matrix, because a reader may fail halfway.
  if (const int code = GetData(file, read, trimBlanks)) return code;
  matrix = std::move(read);
  return mat4::ok;
}

const char* mat4::ShortReadReason(const Mat4ReadFile& file) {
  // The end of the file is asked for first, as it does not set errno. Call this right after the
  // failed read, before another call can change either.
  return std::feof(file.fp.get()) ? "End-Of-File reached." : std::strerror(errno);
}

int mat4::FailHeader(int code, const Mat4ReadFile& file, const char* reason) {
  return Fail(code, "Error reading matrix header from file \"%.400s\":\n%.400s\n", file.fileName.c_str(), reason);
}

int mat4::FailNumericData(const Mat4ReadFile& file) {
  return Fail(unreadable, "Error when reading numeric data of matrix \"%.400s(%d,%d)\" from file\n\"%.400s\"\n",
              file.matrix.name.c_str(), file.matrix.nrow, file.matrix.ncol, file.fileName.c_str());
}

int mat4::FailCharData(const Mat4ReadFile& file) {
  return Fail(unreadable, "Error reading data of text matrix \"%.40s(%d,%d)\" from file \"%.400s\":\n%.400s\n",
              file.matrix.name.c_str(), file.matrix.nrow, file.matrix.ncol, file.fileName.c_str(),
              ShortReadReason(file));
}

}  // namespace corvath
