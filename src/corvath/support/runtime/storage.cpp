/*
 * Hands out array and text storage by moving positions in fixed buffers, one set for each thread
 * and one shared by the process. Every request is checked for room before a position moves, so a
 * failed one leaves the stack as it was. Marks record the positions of the four array stacks and
 * form a chain, through which nested scopes restore each other's state. The simple-string area has
 * marks of its own, which are plain pointers into it.
 */
#include "corvath/support/runtime/storage.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "corvath/support/runtime/messages.hpp"
#include "corvath/support/runtime/stack.hpp"
#include "corvath/support/runtime/thread_data.hpp"

namespace corvath {
namespace {

constexpr std::string_view outOfReals =
    "Out of memory for reals\nIt could due to too large matrices, infinite recursion, or uninitialized variables.\n"
    "You can change the memory size by setting the variable Advanced.RealBufferSize.";
constexpr std::string_view outOfIntegers =
    "Out of memory for integers\nIt could due to too large matrices, infinite recursion, or uninitialized variables.\n"
    "You can increase the size of 'Integerbuffer' in brontel/source/matrixop.";
constexpr std::string_view outOfSizes =
    "Out of memory for array dimensions\nIt could due to too many matrices, infinite recursion, or uninitialized "
    "variables.\nYou can increase the size of 'Sizebuffer' in brontel/source/matrixop.";
constexpr std::string_view outOfStrings =
    "Out of memory for strings\nIt could due to too large matrices, infinite recursion, or uninitialized variables.\n"
    "You can increase the size of 'Stringbuffer' in brontel/source/matrixop.";
constexpr std::string_view outOfCharacters = "Room to allocate string";

constinit StackSet<70'000, 100'000> nonStacks;
// Guards the positions only; the elements handed out are used without it.
constinit std::mutex nonStacksLock;

template <class T, std::size_t capacity>
std::span<T> Take(Stack<T, capacity>& stack, std::int64_t count, std::string_view condition, std::string_view message) {
  // The sign is tested first because the room test takes an unsigned count, in which -1 would turn
  // into a huge number and be reported as lack of memory.
  runtimeAssert(count >= 0, "n>=0", "Cannot allocate a negative number of elements");
  // Stack::Take does no test of its own, so this must come before it. With 499,990 of 500,000
  // reals in use, a request for 9 fits and one for 10 fails.
  runtimeAssert(stack.HasRoomFor(count), condition, message);
  return stack.Take(count);
}

template <class T, std::size_t capacity>
std::span<T> TakeNon(Stack<T, capacity>& stack, std::int64_t count, std::string_view condition,
                     std::string_view message) {
  // A failed assertion throws through the guard, which unlocks. The error is logged while the lock
  // is held, so a sink must not call a "Non" allocation itself.
  const std::lock_guard lock(nonStacksLock);
  return Take(stack, count, condition, message);
}

bool HasRoomForString(std::size_t length) {
  const auto& area = allocateStorageStacks().simplestring;
  // The length excludes the terminator, so an empty area of 10,000 characters takes a text of at
  // most 9,998.
  return area.HasRoomFor(length) && area.HasRoomFor(length + 1);  // the first test keeps the sum from wrapping
}

void MoveTo(StorageStacks& stacks, const StoragePlace& place) {
  stacks.Realbuffer.MoveTo(place.Realbuffer);
  stacks.Integerbuffer.MoveTo(place.Integerbuffer);
  stacks.Sizebuffer.MoveTo(place.Sizebuffer);
  stacks.Stringbuffer.MoveTo(place.Stringbuffer);
}

}  // namespace

std::span<double> RealAlloc(std::int64_t count) {
  // The condition is only text for the error message; the test itself is made in Take.
  return Take(allocateStorageStacks().Realbuffer, count, "currentMark.place.Realbuffer<EndRealbuffer", outOfReals);
}

std::span<int> IntegerAlloc(std::int64_t count) {
  return Take(allocateStorageStacks().Integerbuffer, count, "currentMark.place.Integerbuffer<EndIntegerbuffer",
              outOfIntegers);
}

std::span<int> allocSizes(std::int64_t count) {
  return Take(allocateStorageStacks().Sizebuffer, count, "currentMark.place.Sizebuffer<EndSizebuffer", outOfSizes);
}

std::span<const char*> StringAlloc(std::int64_t count) {
  return Take(allocateStorageStacks().Stringbuffer, count, "currentMark.place.Stringbuffer<EndStringbuffer",
              outOfStrings);
}

std::span<double> RealAllocNon(std::int64_t count) {
  return TakeNon(nonStacks.Realbuffer, count, "currentMarkNon.place.Realbuffer<EndRealbufferNon", outOfReals);
}

std::span<int> IntegerAllocNon(std::int64_t count) {
  return TakeNon(nonStacks.Integerbuffer, count, "currentMarkNon.place.Integerbuffer<EndIntegerbufferNon",
                 outOfIntegers);
}

std::span<int> SizeAllocNon(std::int64_t count) {
  return TakeNon(nonStacks.Sizebuffer, count, "currentMarkNon.place.Sizebuffer<EndSizebufferNon", outOfSizes);
}

std::span<const char*> StringAllocNon(std::int64_t count) {
  return TakeNon(nonStacks.Stringbuffer, count, "currentMarkNon.place.Stringbuffer<EndStringbufferNon", outOfStrings);
}

char* allocSimpleString(std::size_t length) {
  runtimeAssert(HasRoomForString(length), "stringmark+len+1<Endsimplestring", outOfCharacters);
  return allocateStorageStacks().simplestring.Take(length + 1).data();
}

char* ModelicaAllocateString(std::size_t length) {
  char* const text = allocSimpleString(length);
  // This element exists even for length 0, because the terminator's place is always included.
  text[0] = '\0';
  return text;
}

char* ModelicaAllocateStringWithErrorReturn(std::size_t length) {
  // Testing first means that a lack of room moves nothing and logs nothing.
  return HasRoomForString(length) ? ModelicaAllocateString(length) : nullptr;
}

char* NewSimpleString(std::string_view text) {
  // The copy below returns the position after the last character, which is where the terminator
  // goes.
  char* const copy = allocSimpleString(text.size());
  *std::ranges::copy(text, copy).out = '\0';
  return copy;
}

char* NewSimpleStringIfRoom(std::string_view text) {
  return HasRoomForString(text.size()) ? NewSimpleString(text) : nullptr;
}

const char* copyStringToNon(const char* text) {
  // Read directly, so that a thread without stacks does not get them made just for this question.
  const StorageStacks* const stacks = getThreadRuntimeData().storage;
  if (!stacks || !stacks->simplestring.Holds(text)) return text;
  const std::span<char> copy = TakeNon(nonStacks.simplestring, std::strlen(text) + 1,
                                       "startstringmarkNon+len+1<Endsimplestring", outOfCharacters);
  return std::strcpy(copy.data(), text);
}

// The new mark keeps the place of the one before it. If A is taken at 10 reals and B at 15,
// releasing B moves back to 15 and puts A's place in force again, so that releaseToLastMark then
// goes to 10.
StorageMark markStorage() {
  StorageStacks& stacks = allocateStorageStacks();
  const StorageMark mark{{stacks.Realbuffer.position(), stacks.Integerbuffer.position(), stacks.Sizebuffer.position(),
                          stacks.Stringbuffer.position()},
                         stacks.markedPlace};
  stacks.markedPlace = mark.place;
  return mark;
}

void releaseStorage(const StorageMark& mark) {
  StorageStacks& stacks = allocateStorageStacks();
  MoveTo(stacks, mark.place);
  stacks.markedPlace = mark.markedPlace;
}

// The mark stays in force, so this can be repeated, for instance once for each pass of a loop.
// Without a mark it goes back to the start.
void releaseToLastMark() {
  StorageStacks& stacks = allocateStorageStacks();
  MoveTo(stacks, stacks.markedPlace);
}

void releaseAllStorage() {
  StorageStacks* const stacks = getThreadRuntimeData().storage;
  if (!stacks) return;  // a model without arrays or texts never pays for the stacks
  // An empty mark holds zeros for both places, so the positions and the mark in force return to
  // the start together.
  releaseStorage({});
  stacks->simplestring.MoveTo(0);
}

char* getStringMark() { return allocateStorageStacks().simplestring.top(); }

void releaseStringMark(char* mark) {
  // A null mark leaves the area as it is.
  if (mark) allocateStorageStacks().simplestring.MoveTopTo(mark);
}

const char* releaseStringMarkKeeping(const char* text, char* mark) {
  const char* const top = getStringMark();
  // A text outside the part being released needs no move. std::less gives an order even for
  // pointers into different objects, where a plain < does not.
  if (std::less<const char*>()(text, mark) || !std::less()(text, top)) {
    releaseStringMark(mark);
    return text;
  }
  const char* const terminator = std::find(text, top, '\0');
  // Without a terminator below the top the text has no known end, so nothing is released and it
  // stays where it is.
  if (terminator == top) return text;
  const std::size_t size = terminator + 1 - text;
  // The ranges may overlap, hence memmove. With the mark at 100 and "abc" at 102, four characters
  // move to 100 and the position becomes 104.
  std::memmove(mark, text, size);
  releaseStringMark(mark + size);
  return mark;
}

void resetFunctionStack() {
  ThreadRuntimeData& thread = getThreadRuntimeData();
  // Only the link to the frames is dropped here; the frames themselves are not freed.
  thread.functionStack = nullptr;
  thread.functionStackDepth = 0;
  releaseAllStorage();
}

}  // namespace corvath
