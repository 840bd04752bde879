// The twenty characteristic tables of the electric machine: its torque limits and its losses, over several choices and
// orders of the axes voltage, torque, speed and temperature. Each is embedded as "$QEL/libemd/data/<table>.data".
// Registering copies no numbers; a table is made when it is first read.
#pragma once

#include <string_view>

#include "runtime/core/global_system.hpp"

namespace qel {

// All twenty, in the order of the machine's text parameters.
void RegisterMachineTables(GlobalSystem& system);

// One of them, such as "TM_Losses_W".
void RegisterMachineTable(GlobalSystem& system, std::string_view table);

inline void RegisterTable_TM_TorqueMax_W(GlobalSystem& system) { RegisterMachineTable(system, "TM_TorqueMax_W"); }
inline void RegisterTable_TM_TorqueMin_W(GlobalSystem& system) { RegisterMachineTable(system, "TM_TorqueMin_W"); }
inline void RegisterTable_TM_TorqueMax_UW(GlobalSystem& system) { RegisterMachineTable(system, "TM_TorqueMax_UW"); }
inline void RegisterTable_TM_TorqueMin_UW(GlobalSystem& system) { RegisterMachineTable(system, "TM_TorqueMin_UW"); }
inline void RegisterTable_TM_TorqueMax_WTemp(GlobalSystem& system) {
  RegisterMachineTable(system, "TM_TorqueMax_WTemp");
}
inline void RegisterTable_TM_TorqueMin_WTemp(GlobalSystem& system) {
  RegisterMachineTable(system, "TM_TorqueMin_WTemp");
}
inline void RegisterTable_TM_TorqueMax_UWT(GlobalSystem& system) { RegisterMachineTable(system, "TM_TorqueMax_UWT"); }
inline void RegisterTable_TM_TorqueMin_UWT(GlobalSystem& system) { RegisterMachineTable(system, "TM_TorqueMin_UWT"); }
inline void RegisterTable_TM_TorqueMax_WU(GlobalSystem& system) { RegisterMachineTable(system, "TM_TorqueMax_WU"); }
inline void RegisterTable_TM_TorqueMin_WU(GlobalSystem& system) { RegisterMachineTable(system, "TM_TorqueMin_WU"); }
inline void RegisterTable_TM_TorqueMax_WUTemp(GlobalSystem& system) {
  RegisterMachineTable(system, "TM_TorqueMax_WUTemp");
}
inline void RegisterTable_TM_TorqueMin_WUTemp(GlobalSystem& system) {
  RegisterMachineTable(system, "TM_TorqueMin_WUTemp");
}
inline void RegisterTable_TM_Losses_W(GlobalSystem& system) { RegisterMachineTable(system, "TM_Losses_W"); }
inline void RegisterTable_TM_Losses_UW(GlobalSystem& system) { RegisterMachineTable(system, "TM_Losses_UW"); }
inline void RegisterTable_TM_Losses_WT(GlobalSystem& system) { RegisterMachineTable(system, "TM_Losses_WT"); }
inline void RegisterTable_TM_Losses_UWT(GlobalSystem& system) { RegisterMachineTable(system, "TM_Losses_UWT"); }
inline void RegisterTable_TM_Losses_WT_2(GlobalSystem& system) { RegisterMachineTable(system, "TM_Losses_WT_2"); }
inline void RegisterTable_TM_Losses_WTU(GlobalSystem& system) { RegisterMachineTable(system, "TM_Losses_WTU"); }
inline void RegisterTable_TM_Losses_WTTemp(GlobalSystem& system) { RegisterMachineTable(system, "TM_Losses_WTTemp"); }
inline void RegisterTable_TM_Losses_WTUTemp(GlobalSystem& system) { RegisterMachineTable(system, "TM_Losses_WTUTemp"); }

}  // namespace qel
