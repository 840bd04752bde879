// A loaded shared library, and the FMI functions in one.
#pragma once

#include <filesystem>

#include "fmi/fmi2.hpp"

namespace host {

// Owns one handle from dlopen. The addresses that Find returns are good only while this object
// lives, so whatever stores them must not outlive it.
class Library {
 public:
  // Converts to whichever pointer to a function it is assigned to; null when the library has no such export.
  struct Symbol {
    void* address;

    // The compiler deduces Function from the target: assigned to a pointer of type
    // decltype(&fmi2DoStep), the symbol takes that function's signature. Nothing checks that the
    // library was built with the same one.
    template <class Function>
    operator Function*() const {
      // A static_cast cannot turn a void* into a pointer to a function. A null address stays null,
      // which is how a missing export shows.
      return reinterpret_cast<Function*>(address);
    }
  };

  // Throws Error.
  explicit Library(std::filesystem::path path);
  ~Library();
  // A copy would close the same handle twice. Declaring this also rules out moving, so a reference
  // to a Library, such as the one in Fmi, stays good for the object's life.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const std::filesystem::path& path() const { return path_; }
  Symbol Find(const char* name) const;

 private:
  // Must stay before handle_: members are initialised in this order, and dlopen reads path_ after
  // the argument has been moved into it.
  std::filesystem::path path_;
  // Not null once the constructor has returned, so the destructor closes it without a test.
  void* handle_;
};

// The functions of an interface that the unit does not offer are null.
struct Fmi {
  // Must stay first, since the initialisers below run in order and call Find on it. Fmi does not
  // own the library, and is built from it alone, as in Fmi{library}.
  const Library& library;

  // Each lookup is made once, when an Fmi is built. The member, the type and the string have to
  // name the same function: a symbol converts to any function pointer, so a mismatch would still
  // compile.
  decltype(&fmi2GetTypesPlatform) GetTypesPlatform = library.Find("fmi2GetTypesPlatform");
  decltype(&fmi2GetVersion) GetVersion = library.Find("fmi2GetVersion");
  decltype(&fmi2SetDebugLogging) SetDebugLogging = library.Find("fmi2SetDebugLogging");
  // Instance's constructor takes a null here to mean that the library is not an FMI 2.0 one.
  decltype(&fmi2Instantiate) Instantiate = library.Find("fmi2Instantiate");
  decltype(&fmi2FreeInstance) FreeInstance = library.Find("fmi2FreeInstance");
  decltype(&fmi2SetupExperiment) SetupExperiment = library.Find("fmi2SetupExperiment");
  decltype(&fmi2EnterInitializationMode) EnterInitializationMode = library.Find("fmi2EnterInitializationMode");
  decltype(&fmi2ExitInitializationMode) ExitInitializationMode = library.Find("fmi2ExitInitializationMode");
  decltype(&fmi2Terminate) Terminate = library.Find("fmi2Terminate");
  decltype(&fmi2Reset) Reset = library.Find("fmi2Reset");
  decltype(&fmi2GetReal) GetReal = library.Find("fmi2GetReal");
  decltype(&fmi2GetInteger) GetInteger = library.Find("fmi2GetInteger");
  decltype(&fmi2GetBoolean) GetBoolean = library.Find("fmi2GetBoolean");
  decltype(&fmi2GetString) GetString = library.Find("fmi2GetString");
  decltype(&fmi2SetReal) SetReal = library.Find("fmi2SetReal");
  decltype(&fmi2SetInteger) SetInteger = library.Find("fmi2SetInteger");
  decltype(&fmi2SetBoolean) SetBoolean = library.Find("fmi2SetBoolean");
  decltype(&fmi2SetString) SetString = library.Find("fmi2SetString");
  decltype(&fmi2GetFMUstate) GetFMUstate = library.Find("fmi2GetFMUstate");
  decltype(&fmi2SetFMUstate) SetFMUstate = library.Find("fmi2SetFMUstate");
  decltype(&fmi2FreeFMUstate) FreeFMUstate = library.Find("fmi2FreeFMUstate");
  decltype(&fmi2SerializedFMUstateSize) SerializedFMUstateSize = library.Find("fmi2SerializedFMUstateSize");
  decltype(&fmi2SerializeFMUstate) SerializeFMUstate = library.Find("fmi2SerializeFMUstate");
  decltype(&fmi2DeSerializeFMUstate) DeSerializeFMUstate = library.Find("fmi2DeSerializeFMUstate");
  decltype(&fmi2GetDirectionalDerivative) GetDirectionalDerivative = library.Find("fmi2GetDirectionalDerivative");
  // From here to the nominals the functions belong to Model Exchange. Where one is null,
  // Instance::Try throws instead of calling it.
  decltype(&fmi2EnterEventMode) EnterEventMode = library.Find("fmi2EnterEventMode");
  decltype(&fmi2NewDiscreteStates) NewDiscreteStates = library.Find("fmi2NewDiscreteStates");
  decltype(&fmi2EnterContinuousTimeMode) EnterContinuousTimeMode = library.Find("fmi2EnterContinuousTimeMode");
  decltype(&fmi2CompletedIntegratorStep) CompletedIntegratorStep = library.Find("fmi2CompletedIntegratorStep");
  decltype(&fmi2SetTime) SetTime = library.Find("fmi2SetTime");
  decltype(&fmi2SetContinuousStates) SetContinuousStates = library.Find("fmi2SetContinuousStates");
  decltype(&fmi2GetDerivatives) GetDerivatives = library.Find("fmi2GetDerivatives");
  decltype(&fmi2GetEventIndicators) GetEventIndicators = library.Find("fmi2GetEventIndicators");
  decltype(&fmi2GetContinuousStates) GetContinuousStates = library.Find("fmi2GetContinuousStates");
  decltype(&fmi2GetNominalsOfContinuousStates) GetNominalsOfContinuousStates =
      library.Find("fmi2GetNominalsOfContinuousStates");
  decltype(&fmi2SetRealInputDerivatives) SetRealInputDerivatives = library.Find("fmi2SetRealInputDerivatives");
  decltype(&fmi2GetRealOutputDerivatives) GetRealOutputDerivatives = library.Find("fmi2GetRealOutputDerivatives");
  decltype(&fmi2DoStep) DoStep = library.Find("fmi2DoStep");
  decltype(&fmi2CancelStep) CancelStep = library.Find("fmi2CancelStep");
  decltype(&fmi2GetStatus) GetStatus = library.Find("fmi2GetStatus");
  decltype(&fmi2GetRealStatus) GetRealStatus = library.Find("fmi2GetRealStatus");
  decltype(&fmi2GetIntegerStatus) GetIntegerStatus = library.Find("fmi2GetIntegerStatus");
  decltype(&fmi2GetBooleanStatus) GetBooleanStatus = library.Find("fmi2GetBooleanStatus");
  decltype(&fmi2GetStringStatus) GetStringStatus = library.Find("fmi2GetStringStatus");
};

}  // namespace host
