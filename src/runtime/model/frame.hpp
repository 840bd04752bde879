// The frame of one evaluation: all that happens around a model's own equations, written once.
//
// A model's network derives from Network, holds its components as members, and has three bodies:
//
//   void Initialize(GlobalSystem& system);                   // every component's _init, in order
//   template <class Frame> void Evaluate(Frame& frame);      // the whole network
//   void Recompute(PartialFrame& frame, int changedState);   // what depends on that state
//
// The last two are made of frame.Assign, for a connection or an inline equation, and frame.Block, for a call of a
// component. The states and inputs are in their variables beforehand, and the outputs are taken from theirs afterwards.
// A state's rate is frame.derivatives[state], and Initialize takes a state's initial value as States(system)[state];
// either ends the run for a state that the definition's states[] does not list.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "runtime/core/state_status.hpp"
#include "runtime/model/model.hpp"
#include "runtime/model/table_checks.hpp"

namespace qel {

class PartialFrame;

// The system's states or their derivatives, as many as the definition lists in states[]: the placeholder state of a
// model without any is not the network's to touch. An index beyond them ends the run, naming the table.
class StateView {
 public:
  enum class Of { states, derivatives };

  StateView(std::span<double> values, const ModelDefinition& tables, Of of)
      : values_(values.first(tables.states.size())), tables_(tables), of_(of) {}

  double& operator[](int state) const {
    if (static_cast<std::size_t>(state) >= values_.size()) [[unlikely]] {
      Overreach(tables_, of_, state);
    }
    return values_[state];
  }

 private:
  // Static, so that the view's address does not escape, and the compiler can keep its size as the constant it is and
  // drop the check where it sees the index; the frames take care that their own addresses do not escape either.
  [[noreturn]] static void Overreach(const ModelDefinition& tables, Of of, int state);

  std::span<double> values_;
  const ModelDefinition& tables_;
  Of of_;
};

class Network {
 public:
  explicit Network(Model& model) : v(model.variables()), model_(model) {}

  // For a network without states.
  void Recompute(PartialFrame&, int) {}

 protected:
  // For Initialize, which takes a state's initial value from here.
  StateView States(GlobalSystem& system) const { return {system.states, model_.definition(), StateView::Of::states}; }

  // A component's initializer, as in `Pump pump_{Bind<pump>()};`, which does not compile if the class is of another
  // type than the instance.
  template <const Instance& instance>
  Binding<instance> Bind() const {
    return Binding<instance>(model_.Bind(instance));
  }

  const std::span<double> v;  // the variables

 private:
  friend class PartialFrame;

  const Model& model_;
};

// Assignments and blocks with nothing around them.
//
// A frame writes through the network's own view of the variables, and only its evaluation is handed to components. So
// the compiler can see that a statement reads what the one before wrote, and carries the value in a register.
class PartialFrame {
 public:
  PartialFrame(Evaluation& evaluation, StateView derivatives, const Network& network)
      : evaluation(evaluation), derivatives(derivatives), network_(network) {}

  operator const Evaluation&() const { return evaluation; }

  void Assign(int variable, double value) { variables()[variable] = value; }

  template <class Call>
  void Block(const Instance&, Call call) {
    call();
  }

  Evaluation& evaluation;
  const StateView derivatives;

 protected:
  std::span<double> variables() const { return network_.v; }

 private:
  const Network& network_;
};

// After each block, takes up what the component has reported.
class CheckingFrame : public PartialFrame {
 public:
  using PartialFrame::PartialFrame;

  template <class Call>
  void Block(const Instance& instance, Call call) {
    call();
    if (evaluation.discontinuity().HasReport()) [[unlikely]] {
      flags_ = TakeReport(evaluation, flags_, instance);
    }
  }

  CallFlag result() const { return flags_.merged; }

 private:
  using Flags = DiscontinuityState::EvaluationFlags;

  // Also gives the evaluation its flag for the next block.
  static Flags TakeReport(Evaluation& evaluation, Flags flags, const Instance& instance);

  Flags flags_{evaluation.flag};
};

// Moves the variable that the linearisation has chosen, as soon as a statement has given it its value.
class PerturbingFrame : public PartialFrame {
 public:
  using PartialFrame::PartialFrame;

  void Assign(int variable, double value) {
    PartialFrame::Assign(variable, value);
    Perturb();
  }

  template <class Call>
  void Block(const Instance&, Call call) {
    call();
    Perturb();
  }

  CallFlag result() const { return perturbed_ ? CallFlag::locked : CallFlag::perturbation; }

 private:
  void Perturb() {
    if (!perturbed_) perturbed_ = PerturbNext(evaluation, variables());
  }

  // Static, as StateView::Overreach is: the frame's address does not escape, so the size of its derivatives stays the
  // constant it is. Whether the chosen variable was moved.
  static bool PerturbNext(Evaluation& evaluation, std::span<double> variables);

  bool perturbed_ = false;
};

// Tells the discontinuity state about a new evaluation, and gives the time at which the components are to see it.
inline double BeginEvaluation(GlobalSystem& system, double time, CallFlag flag) {
  DiscontinuityState& discontinuity = system.discontinuity;
  discontinuity.TakePanicStepRequest();
  if (system.runFlags.isstabrun()) [[unlikely]] {
    time = system.options.stabilisedTime;
  } else if (flag == CallFlag::recording) {
    discontinuity.messages.SetDisconMessageTime(time);
  }
  discontinuity.SetDisconTime(time);
  discontinuity.SetDisconModeAndStatus(flag);
  return system.runFlags.holdinputs() ? system.context.settings.GetStartTime() : time;
}

// The tables are a template argument so that the copies of states, inputs and outputs compile to plain moves.
template <class Circuit, const ModelDefinition& tables>
class FramedModel final : public Model {
 public:
  FramedModel() : Model(tables) { ModelResetStores(); }

  void ModelInitSubmodels(GlobalSystem& system) override {
    ForgetParameterChecks();
    network().Initialize(system);
    RequireCheckedParameters();
  }
  void ModelResetStores() override { network_.emplace(*this); }

  void ModelCalc(GlobalSystem& system, std::span<double> derivatives, std::span<double> states, double time,
                 CallFlag& flag) override {
    Evaluation evaluation{system, flag, BeginEvaluation(system, time, flag)};
    flag = flag == CallFlag::perturbation ? Evaluate<PerturbingFrame>(evaluation, derivatives, states)
                                          : Evaluate<CheckingFrame>(evaluation, derivatives, states);

    // A component may have moved a state, as an end stop does.
    if (flag == CallFlag::free) {
      ForEach<tables.states.size()>([&](std::size_t i) {
        system.context.changes.UpdateIfChanged(states[i], variables()[tables.states[i].variable]);
      });
    }
    MaskDisabledStateDerivatives(system, derivatives.first(tables.states.size()));
    system.statistics.CountFunctionEvaluation(system);
    system.firstEvaluation = false;
  }

  // The components see the discontinuity mode that the last ModelCalc left, and their stores are not restored.
  void ModelPartialCalc(GlobalSystem& system, std::span<double> derivatives, std::span<double> states, double time,
                        int changedState) override {
    system.discontinuity.SetDisconTime(time);
    if (system.runFlags.holdinputs()) time = system.context.settings.GetStartTime();
    if (tables.states.empty()) derivatives[0] = 0;

    if (changedState >= 0 && std::cmp_less(changedState, tables.states.size())) {
      SaveVariablesAsPrevious(system);
      Evaluation evaluation{system, CallFlag::locked, time};
      PartialFrame frame(evaluation, Derivatives(derivatives), network());
      frame.Assign(tables.states[changedState].variable, states[changedState]);
      network().Recompute(frame, changedState);
      std::ranges::copy(system.previousVariables, variables().begin());
    }
    system.statistics.CountFunctionEvaluation(system);
  }

 private:
  static StateView Derivatives(std::span<double> derivatives) {
    return {derivatives, tables, StateView::Of::derivatives};
  }

  template <std::size_t count, class Action>
  static void ForEach(Action action) {
    [&]<std::size_t... i>(std::index_sequence<i...>) { (action(i), ...); }
    (std::make_index_sequence<count>());
  }

  template <class Frame>
  CallFlag Evaluate(Evaluation& evaluation, std::span<double> derivatives, std::span<const double> states) {
    static constexpr Instance cosimulation{{"_Cosimulation"}, 1};
    GlobalSystem& system = evaluation.system;
    const std::span<double> v = variables();
    Frame frame(evaluation, Derivatives(derivatives), network());

    if (tables.states.empty()) derivatives[0] = 0;
    ForEach<tables.states.size()>([&](std::size_t i) { v[tables.states[i].variable] = states[i]; });
    ForEach<tables.inputs.size()>([&](std::size_t i) { frame.Assign(tables.inputs[i].variable, system.inputs[i]); });
    frame.Block(cosimulation,
                [&] { system.discontinuity.CheckStepEndDiscon(system.targetTime, system.runFlags.isstabrun()); });
    network().Evaluate(frame);
    ForEach<tables.outputs.size()>([&](std::size_t i) { system.outputs[i] = v[tables.outputs[i].variable]; });
    return frame.result();
  }

  Circuit& network() { return *network_; }  // NOLINT(bugprone-unchecked-optional-access)

  std::optional<Circuit> network_;  // never empty; an optional so that it can be made anew in place
};

template <class Circuit, const ModelDefinition& tables>
std::unique_ptr<Model> MakeModel() {
  CheckTables<tables>();  // a constant evaluation, which a row that breaks a rule ends with the table, row and rule
  return std::make_unique<FramedModel<Circuit, tables>>();
}

}  // namespace qel
