/*
 * Checks console commands that look up their target object at the moment they run instead of
 * holding a pointer to it. Each command is built from an accessor and a method, and the tests move
 * Module::current between objects to see where the call lands. The commands go into the shared
 * Console::Instance(), so they outlast the test that added them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/console/Console.h"
#include "DREV/console/ForwardCommand.h"

using namespace DREV;

namespace {

// A module that can be made again, as a hard restart does.
struct Module {
  static Module* current;
  static Module* Instance() { return current; }
  std::vector<std::string> calls;
  void Named(std::string text) { calls.push_back(text); }
  int Twice(int x) const { return 2 * x; }
  bool Flag(bool on) {
    calls.push_back(on ? "on" : "off");
    return on;
  }
};
Module* Module::current = nullptr;

class ForwardCommandTest : public ::testing::Test {
 protected:
  // Rebuilding the pool gives each test the same number of argument blocks.
  void SetUp() override {
    ArgumentBuffer::FreeAll();
    ArgumentBuffer::Allocate(kInitialArgumentBlocks);
  }
  void TearDown() override {
    // The tests point current at a local Module that is gone by now, while the shared console
    // still holds commands that would use it.
    Module::current = nullptr;
    // The handler set by a test refers to that test's local variables, so it must not stay
    // installed.
    SetAssertHandler(nullptr);
  }
};

TEST_F(ForwardCommandTest, CommandsReachWhicheverInstanceIsCurrent) {
  Console& console = Console::Instance();
  console.AddCommandOnce("FwdNamed", MakeForwardCommand<&Module::Instance, &Module::Named>(), "test");
  console.AddCommandOnce("FwdFlag", MakeForwardProcedure<&Module::Instance, &Module::Flag>(), "test");
  console.Execute("FwdNamed nobody");  // no instance: nothing happens
  Module first;
  Module::current = &first;
  console.Execute("FwdNamed one");
  Module second;
  Module::current = &second;
  console.Execute("FwdNamed two");
  console.Execute("FwdFlag true");
  EXPECT_EQ(first.calls, (std::vector<std::string>{"one"}));
  EXPECT_EQ(second.calls, (std::vector<std::string>{"two", "on"}));
}

TEST_F(ForwardCommandTest, ConstMethodsAnswerTheirValueAndADefaultWithoutInstance) {
  using F = Forwarder<&Module::Instance, &Module::Twice>;
  // With no instance the call answers the default value of the return type, here 0.
  EXPECT_EQ(F::Call(4), 0);
  Module m;
  Module::current = &m;
  EXPECT_EQ(F::Call(4), 8);
}

TEST_F(ForwardCommandTest, AddCommandOnceKeepsTheFirstAndReportsNothing) {
  int reports = 0;
  SetAssertHandler([&](const std::string&, const std::string&, const std::string&) {
    ++reports;
    return false;
  });
  Console& console = Console::Instance();
  EXPECT_TRUE(console.AddCommandOnce("FwdOnce", MakeForwardCommand<&Module::Instance, &Module::Named>(), "first"));
  // Names are compared in lower case, so this is the same command as FwdOnce: the call answers
  // false and the first description stays.
  EXPECT_FALSE(console.AddCommandOnce("fwdonce", MakeForwardCommand<&Module::Instance, &Module::Named>(), "second"));
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(console.Commands().at("fwdonce").description, "first");
}

}  // namespace
