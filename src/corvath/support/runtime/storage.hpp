// Storage for the arrays and texts of an evaluation.
//
// It is taken from stacks of the calling thread, is not cleared, and is never freed piece by piece: a release moves
// the positions back to a mark, and the end of every evaluation moves them to the start. The "Non" stacks are for
// values that outlive evaluations; the process shares them and they only grow. A request that does not fit, or a
// negative one, is a runtime error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace corvath {

std::span<double> RealAlloc(std::int64_t count);
std::span<int> IntegerAlloc(std::int64_t count);
std::span<int> allocSizes(std::int64_t count);
std::span<const char*> StringAlloc(std::int64_t count);

std::span<double> RealAllocNon(std::int64_t count);
std::span<int> IntegerAllocNon(std::int64_t count);
std::span<int> SizeAllocNon(std::int64_t count);
std::span<const char*> StringAllocNon(std::int64_t count);

// Room for a text of that length and its terminator.
char* allocSimpleString(std::size_t length);

// The same, holding the empty text. The second form gives null where the first reports an error.
char* ModelicaAllocateString(std::size_t length);
char* ModelicaAllocateStringWithErrorReturn(std::size_t length);

// A terminated copy in the simple-string area, in the same two forms.
char* NewSimpleString(std::string_view text);
char* NewSimpleStringIfRoom(std::string_view text);

// The text itself, or a lasting copy if it lies in the thread's simple-string area.
const char* copyStringToNon(const char* text);

// How many elements of each stack are in use. Marks do not cover the simple-string area.
struct StoragePlace {
  std::size_t Realbuffer = 0;
  std::size_t Integerbuffer = 0;
  std::size_t Sizebuffer = 0;
  std::size_t Stringbuffer = 0;

  bool operator==(const StoragePlace&) const = default;
};

struct StorageMark {
  StoragePlace place;
  StoragePlace markedPlace;  // of the mark that was in force before
};

// Marks are released in reverse order, on the thread that took them.
StorageMark markStorage();
inline StoragePlace markStoragePlace() { return markStorage().place; }
void releaseStorage(const StorageMark& mark);
void releaseToLastMark();
void releaseAllStorage();

// Releases what is allocated during its lifetime. A function allocates its result first, and then declares this.
class ScratchStorage {
 public:
  ScratchStorage() : mark_(markStorage()) {}
  ~ScratchStorage() { releaseStorage(mark_); }
  ScratchStorage(const ScratchStorage&) = delete;
  ScratchStorage& operator=(const ScratchStorage&) = delete;

 private:
  StorageMark mark_;
};

char* getStringMark();
void releaseStringMark(char* mark);

// Releases the simple-string area to the mark, but keeps one text, and returns where that text then is.
const char* releaseStringMarkKeeping(const char* text, char* mark);

// The end of an evaluation, completed or failed: releases all storage and forgets the names of the running functions.
void resetFunctionStack();

}  // namespace corvath
