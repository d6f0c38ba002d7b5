/*
 * Checks how functions are run from an argument block. Invoke compares the block's type word with
 * the function's signature; on a match the values are unpacked, the function is called, and its
 * result, or nothing, takes the place of the arguments. Multicast functions and commands are held
 * to the same rule, and a receiver's list of calls shows what ran. Bindings live on the heap:
 * bound functions end with Destroy, commands with delete.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/BoundMethod.h"
#include "DREV/call/MulticastFunction.h"
#include "DREV/console/FreeCommand.h"
#include "DREV/console/MemberCommand.h"

using namespace DREV;

namespace {

// Target object whose methods cover different signatures. Echo leaves no entry in the list of
// calls and Nest counts in depth instead; self has to be set before Nest is run with a value above
// zero.
struct Receiver {
  std::vector<std::string> calls;
  int depth = 0;
  BoundFunction* self = nullptr;

  void Text(std::string s) { calls.push_back("Text " + s); }
  void TextInt(std::string s, int i) { calls.push_back("TextInt " + s + " " + std::to_string(i)); }
  void NoArgs() { calls.push_back("NoArgs"); }
  bool Flag() {
    calls.push_back("Flag");
    return true;
  }
  void Shake(float a, float b, float c) { calls.push_back("Shake " + std::to_string(a + b + c)); }
  void Move(Vector3 v) { calls.push_back("Move " + std::to_string(v.x)); }
  int Echo(const std::string& s) const { return int(s.size()); }
  float Scale(std::string s) {
    calls.push_back("Scale " + s);
    return 2.5f;
  }
  // Calls itself through the binding with a fresh block until depth runs out.
  void Nest(int remaining) {
    // Counted before the exit test, so starting with 11 gives 12 runs, for 11 down to 0.
    ++depth;
    if (remaining == 0) return;
    // This cursor stays in scope while the deeper call runs, so every level that recurses occupies
    // a block of its own until it returns.
    ArgumentCursor c = ArgumentBuffer::AcquireWith(remaining - 1);
    self->Invoke(this, c);
    c.SeekStart();
    // Nest returns void, so the inner call must have left its block empty.
    EXPECT_EQ(c.Count(), 0u);
  }
};

class BoundFunctionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ArgumentBuffer::FreeAll();
    ArgumentBuffer::Allocate(kInitialArgumentBlocks);
  }
  Receiver r;
};
// Adds nothing to the fixture; the derived names only group the tests into suites.
class MulticastTest : public BoundFunctionTest {};
class CommandTest : public BoundFunctionTest {};

TEST_F(BoundFunctionTest, RunsOnlyWhenTheTypeWordEqualsTheSignature) {
  BoundFunction* text = BindMethod(&Receiver::Text);
  struct Case {
    const char* what;
    ArgumentCursor args;
    bool runs;
  };
  // The whole type word has to be equal, with no match on a leading part: a text followed by an
  // int is refused by a function that takes one text.
  Case cases[] = {
      {"one text", ArgumentBuffer::AcquireWith("a"), true},
      {"text and int", ArgumentBuffer::AcquireWith("a", 1), false},
      {"no values", ArgumentBuffer::Acquire(), false},
      {"int", ArgumentBuffer::AcquireWith(1), false},
  };
  for (Case& c : cases) EXPECT_EQ(text->Invoke(&r, c.args), c.runs) << c.what;
  EXPECT_EQ(r.calls, (std::vector<std::string>{"Text a"}));
  text->Destroy();
}

TEST_F(BoundFunctionTest, AFreshBlockReachesOnlyFunctionsWithoutParameters) {
  BoundFunction* none = BindMethod(&Receiver::NoArgs);
  BoundFunction* text = BindMethod(&Receiver::Text);
  // A fresh block has type word 0, which is the signature of a function without parameters. NoArgs
  // returns nothing, so the block is still empty for the second call.
  ArgumentCursor c = ArgumentBuffer::Acquire();
  EXPECT_TRUE(none->Invoke(&r, c));
  EXPECT_FALSE(text->Invoke(&r, c));
  EXPECT_EQ(r.calls, (std::vector<std::string>{"NoArgs"}));
  none->Destroy();
  text->Destroy();
}

TEST_F(BoundFunctionTest, AResultReplacesTheArguments) {
  BoundFunction* flag = BindMethod(&Receiver::Flag);
  ArgumentCursor c = ArgumentBuffer::Acquire();
  ASSERT_TRUE(flag->Invoke(&r, c));
  EXPECT_EQ(c.Count(), 1u);
  EXPECT_EQ(c.TypeAt(0), TYPE_BOOL);
  // The result is written from offset 0, where the arguments were.
  EXPECT_EQ(c.Buffer()->data[0], 1);

  BoundFunction* echo = BindMethod(&Receiver::Echo);
  // A const reference parameter has the same code as a text by value, so a plain literal matches
  // Echo. Its five characters come back as the int 5.
  ArgumentCursor e = ArgumentBuffer::AcquireWith("hello");
  ASSERT_TRUE(echo->Invoke(&r, e));
  EXPECT_EQ(e.TypeWord(), uint32_t(TYPE_INT));
  e.SeekStart();
  EXPECT_EQ(e.Pop<int>(), 5);

  BoundFunction* text = BindMethod(&Receiver::TextInt);
  ArgumentCursor t = ArgumentBuffer::AcquireWith("x", 3);
  ASSERT_TRUE(text->Invoke(&r, t));
  EXPECT_EQ(t.Count(), 0u);
  EXPECT_EQ(t.TypeWord(), 0u);
  EXPECT_EQ(r.calls.back(), "TextInt x 3");
  flag->Destroy();
  echo->Destroy();
  text->Destroy();
}

TEST_F(BoundFunctionTest, ThreeFloatsAreNotAVector) {
  BoundFunction* shake = BindMethod(&Receiver::Shake);
  BoundFunction* move = BindMethod(&Receiver::Move);
  ArgumentCursor c = ArgumentBuffer::AcquireWith(1.0f, 2.0f, 3.0f);
  // Three floats and a vector occupy the same 12 bytes, yet their type words differ: 102, 102, 102
  // against a single 108. The refused call must leave the block untouched, because Shake is then
  // run from it.
  EXPECT_FALSE(move->Invoke(&r, c));
  EXPECT_TRUE(shake->Invoke(&r, c));
  EXPECT_EQ(r.calls, (std::vector<std::string>{"Shake 6.000000"}));
  shake->Destroy();
  move->Destroy();
}

TEST_F(BoundFunctionTest, ANullTargetIsRefused) {
  BoundFunction* none = BindMethod(&Receiver::NoArgs);
  ArgumentCursor c = ArgumentBuffer::Acquire();
  EXPECT_FALSE(none->Invoke(nullptr, c));
  ArgumentCursor empty;
  // A cursor without a block also reports type word 0, equal to the signature of NoArgs, so the
  // signature check alone would let this through.
  EXPECT_FALSE(none->Invoke(&r, empty));
  none->Destroy();
}

TEST_F(BoundFunctionTest, NestedCallsBeyondEightTakeNewBlocks) {
  r.self = BindMethod(&Receiver::Nest);
  // Twelve levels need twelve blocks at the same time, four beyond the initial eight.
  ArgumentCursor c = ArgumentBuffer::AcquireWith(11);
  EXPECT_TRUE(r.self->Invoke(&r, c));
  EXPECT_EQ(r.depth, 12);
  c.Release();
  // The nested cursors gave their blocks back on return, so after this release nothing is held.
  EXPECT_EQ(ArgumentBuffer::FreeCount(), ArgumentBuffer::TotalCount());
  EXPECT_GE(ArgumentBuffer::TotalCount(), 12);
  r.self->Destroy();
}

// Counts its destructions, so ownership can be checked.
struct Counted : BoundFunction {
  // The counter is reached through a pointer because it is read after the object is gone; it has
  // to outlive the object.
  explicit Counted(int* destroyed) : mDestroyed(destroyed) {}
  ~Counted() override { ++*mDestroyed; }
  uint32_t ParamHash() const override { return 0; }
  void Call(void*, ArgumentCursor& args) override { args.Rewind(); }
  int* mDestroyed;
};

TEST_F(MulticastTest, MulticastGivesEveryMemberTheOriginalArguments) {
  // The first member sets the signature of the whole, here one text, and the block keeps its
  // result.
  MulticastFunction multi(BindMethod(&Receiver::Scale));
  multi.Add(BindMethod(&Receiver::Text));
  multi.Add(BindMethod(&Receiver::TextInt));  // another signature: not called with a text
  multi.Add(BindMethod(&Receiver::Text));
  EXPECT_EQ(multi.ParamHash(), uint32_t(TYPE_STRING));
  ArgumentCursor c = ArgumentBuffer::AcquireWith("same");
  // Scale replaces the text with a float, so the arguments have to be put back before each later
  // member; otherwise the Text members would no longer match. Skipping TextInt does not make the
  // call fail.
  EXPECT_TRUE(multi.Invoke(&r, c));
  EXPECT_EQ(r.calls, (std::vector<std::string>{"Scale same", "Text same", "Text same"}));
  // The first member's float result is what the block holds after the call.
  EXPECT_EQ(c.TypeWord(), uint32_t(TYPE_FLOAT));
  c.SeekStart();
  EXPECT_EQ(c.Pop<float>(), 2.5f);
}

TEST_F(MulticastTest, MulticastWithoutResultsLeavesAnEmptyBlock) {
  MulticastFunction multi(BindMethod(&Receiver::Text));
  multi.Add(BindMethod(&Receiver::Text));
  ArgumentCursor c = ArgumentBuffer::AcquireWith("a");
  EXPECT_TRUE(multi.Invoke(&r, c));
  EXPECT_EQ(r.calls.size(), 2u);
  EXPECT_EQ(c.Count(), 0u);
  EXPECT_EQ(c.TypeWord(), 0u);
}

TEST_F(MulticastTest, MulticastDestroysEveryMember) {
  int destroyed = 0;
  // The multicast takes ownership of the member passed to the constructor and of those passed to
  // Add, so one Destroy accounts for all three.
  auto* multi = new MulticastFunction(new Counted(&destroyed));
  multi->Add(new Counted(&destroyed));
  multi->Add(new Counted(&destroyed));
  multi->Destroy();
  EXPECT_EQ(destroyed, 3);
}

// Free functions have no receiver to record in, so they use globals. These keep their values
// between tests, and a test that checks the count resets it first.
int gFreeCalls = 0;
std::string gFreeText;
void FreeText(std::string s) {
  ++gFreeCalls;
  gFreeText = s;
}
int FreeNoArgs() { return ++gFreeCalls; }

TEST_F(CommandTest, CommandsCallOnlyWithMatchingArguments) {
  gFreeCalls = 0;
  // The command is bound to the address of r, which therefore has to outlive it.
  Command* member = MakeCommand(&r, &Receiver::Text);
  Command* free = MakeCommand(&FreeText);
  EXPECT_EQ(member->ParamHash(), uint32_t(TYPE_STRING));
  EXPECT_EQ(free->ParamHash(), uint32_t(TYPE_STRING));
  struct Case {
    const char* what;
    ArgumentCursor args;
    bool runs;
  };
  Case cases[] = {
      {"matching", ArgumentBuffer::AcquireWith("t"), true},
      {"extra int", ArgumentBuffer::AcquireWith("t", 1), false},
      {"int", ArgumentBuffer::AcquireWith(4), false},
  };
  for (Case& c : cases) {
    ArgumentSnapshot s;
    // A matching call empties the block. Without the saved copy the free command would be given no
    // arguments and refuse the first case.
    s.Save(c.args);
    EXPECT_EQ(member->Call(c.args), c.runs) << c.what;
    s.Restore(c.args);
    EXPECT_EQ(free->Call(c.args), c.runs) << c.what;
  }
  EXPECT_EQ(r.calls, (std::vector<std::string>{"Text t"}));
  EXPECT_EQ(gFreeCalls, 1);
  EXPECT_EQ(gFreeText, "t");
  EXPECT_FALSE(member->CallNoArgs()) << "a function with parameters is not called without them";
  EXPECT_FALSE(free->CallNoArgs());
  delete member;
  delete free;
  // The three blocks still out are those held by the cases array; the calls themselves kept none.
  EXPECT_EQ(ArgumentBuffer::FreeCount(), ArgumentBuffer::TotalCount() - 3);
}

TEST_F(CommandTest, CommandsWithoutParametersRunFromCallNoArgs) {
  gFreeCalls = 0;
  Command* member = MakeCommand(&r, &Receiver::NoArgs);
  Command* free = MakeCommand(&FreeNoArgs);
  EXPECT_TRUE(member->CallNoArgs());
  EXPECT_TRUE(free->CallNoArgs());
  EXPECT_EQ(r.calls, (std::vector<std::string>{"NoArgs"}));
  EXPECT_EQ(gFreeCalls, 1);
  // CallNoArgs is given no cursor, so any block it takes for the call or for the int result has to
  // be back in the pool.
  EXPECT_EQ(ArgumentBuffer::FreeCount(), ArgumentBuffer::TotalCount());
  delete member;
  delete free;
}

struct Left {
  virtual ~Left() = default;
  int left = 1;
};
struct Right {
  virtual ~Right() = default;
  int value = 0;
  void Set(int v) { value = v; }
};
struct Both : Left, Right {};

TEST_F(CommandTest, MemberCommandReachesTheBaseOfAMethod) {
  Both both;
  // Right is the second base, so its part of the object does not start at the address of both. The
  // pointer must be converted to Right* before the call; used unconverted, it would make Set write
  // to the wrong place.
  Command* cmd = MakeCommand(&both, &Right::Set);
  ArgumentCursor c = ArgumentBuffer::AcquireWith(9);
  EXPECT_TRUE(cmd->Call(c));
  EXPECT_EQ(both.value, 9);
  EXPECT_EQ(both.left, 1);
  delete cmd;
}

}  // namespace
