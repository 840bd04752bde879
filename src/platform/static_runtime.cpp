// Part of every library that carries its own libstdc++. That runtime allocates a reserve for exceptions when it is
// loaded and expects to last as long as the process, so each unloading would otherwise lose the reserve.

// NOLINTBEGIN(bugprone-reserved-identifier): the names are the library's own
namespace __gnu_cxx {
void __freeres() noexcept;
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

[[gnu::destructor]] void ReleaseExceptionReserve() { __gnu_cxx::__freeres(); }

}  // namespace
