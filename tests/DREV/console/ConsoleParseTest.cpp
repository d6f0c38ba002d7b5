/*
 * Checks how a typed console line becomes typed argument values. Console::Tokenize cuts the line
 * into texts, Console::ParseParameters stores them as values with a type byte each in a block from
 * ArgumentBuffer, and Dump reads that block back as text, so a table row can state the expected
 * result. The text helpers for numbers and letter case are checked last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DREV/console/Console.h"

using namespace DREV;

namespace {

using Tokens = std::vector<std::string>;

// A quote directly before a text stays on the token as a mark that it was quoted, while the
// closing quote is dropped and delimiters between the quotes are kept. In a"b"c the second quote
// also stands directly before a text, so c is marked too. A space right after the quote loses the
// mark, and empty quotes yield no token.
TEST(Tokenizer, SplitsAtDelimitersAndMarksQuotedTokens) {
  struct Case {
    std::string line;
    Tokens tokens;
  };
  const Case cases[] = {
      {"vector(1, 2, 3)", {"vector", "1", "2", "3"}},
      {"Mes \"a, b (c)\"", {"Mes", "\"a, b (c)"}},
      {"Mes \"a, b (c)", {"Mes", "\"a, b (c)"}},
      {"Mes \" lead\"", {"Mes", "lead"}},
      {"a\"b\"c", {"a", "\"b", "\"c"}},
      {"x \"\" y", {"x", "y"}},
      {"Mes \"", {"Mes"}},
      {"  , ,, () ", {}},
      {"", {}},
      {"LIST", {"LIST"}},
      {"c 12 Damage 5.0", {"c", "12", "Damage", "5.0"}},
      {"\"quoted first", {"\"quoted first"}},
  };
  for (const Case& c : cases) { EXPECT_EQ(Console::Tokenize(c.line, " ,\"()"), c.tokens) << c.line; }
}

TEST(Tokenizer, LongLinesOfAnyBytes) {
  std::string line;
  // The fixed seed builds the same line on every run, so a failure can be repeated; unsigned
  // arithmetic wraps by definition.
  uint32_t seed = 12345;
  const std::string alphabet = " ,\"()ab1.-uv\t\x01\xff";
  for (int i = 0; i < 100000; ++i) {
    seed = seed * 214013u + 2531011u;
    // The upper bits are used because the low bits of this kind of generator repeat after short
    // periods.
    line += alphabet[(seed >> 16) % alphabet.size()];
  }
  Tokens tokens = Console::Tokenize(line, " ,\"()");
  size_t chars = 0;
  for (const std::string& t : tokens) {
    ASSERT_FALSE(t.empty());
    chars += t.size();
  }
  EXPECT_GT(tokens.size(), 1000u);
  // A mark is a quote taken from the line itself, so the tokens together cannot be longer than
  // their source.
  EXPECT_LE(chars, line.size());
}

// The values in a block written as text, one per type byte.
std::string Dump(ArgumentCursor& c) {
  std::string out;
  // Pop reads at the cursor and moves it on, so reading has to begin at the first value.
  c.SeekStart();
  for (uint32_t i = 0; i < c.Count(); ++i) {
    if (!out.empty()) out += " ";
    // The type byte picks the Pop, since reading a value as another type could misplace those
    // after it.
    switch (c.TypeAt(int(i))) {
      case TYPE_BOOL: out += std::string("b:") + (c.Pop<bool>() ? "1" : "0"); break;
      case TYPE_STRING: out += "s:" + c.PopString(); break;
      case TYPE_INT: out += "i:" + ToString(c.Pop<int>()); break;
      case TYPE_UINT: out += "u:" + ToString(c.Pop<unsigned>()); break;
      case TYPE_FLOAT: out += "f:" + ToString(c.Pop<float>()); break;
      case TYPE_DOUBLE: out += "d:" + ToString(c.Pop<double>()); break;
      case TYPE_VECTOR: {
        Vector3 v = c.Pop<Vector3>();
        out += "v:" + ToString(v.x) + "," + ToString(v.y) + "," + ToString(v.z);
        break;
      }
      case TYPE_COLOR: {
        Color k = c.Pop<Color>();
        out += "c:" + ToString(k.r) + "," + ToString(k.g) + "," + ToString(k.b) + "," + ToString(k.a);
        break;
      }
      default: out += "?"; break;
    }
  }
  return out;
}

// A final u or d asks for unsigned or double if the rest passes as number text, which an empty
// rest does: u alone gives 0, abcu stays text. Missing parts are 0 for a vector and 1 for a color.
// A block takes four values, so 1 2 3 4 5 6 loses 5 and 6.
TEST(ParseParameter, TokensBecomeTypedValues) {
  struct Case {
    std::string line;
    std::string values;
  };
  const Case cases[] = {
      {"true", "b:1"},
      {"on", "b:1"},
      {"false", "b:0"},
      {"off", "b:0"},
      {"True", "s:True"},
      {"\"5", "s:5"},
      {"\"true", "s:true"},
      {"5", "i:5"},
      {"-3", "i:-3"},
      {"5.0", "f:5"},
      {"1.2.3", "f:1.2"},
      {"5u", "u:5"},
      {"5.5u", "u:5"},
      {"5d", "d:5"},
      {"2.25d", "d:2.25"},
      {"abcu", "s:abcu"},
      {"u", "u:0"},
      {"-", "i:0"},
      {".", "f:0"},
      {"1e5", "s:1e5"},
      {"hello", "s:hello"},
      {"vector 1 2 3", "v:1,2,3"},
      {"v 1 2", "v:1,2,0"},
      {"vector 1 x 3", "v:1,0,3"},
      {"vector", "v:0,0,0"},
      {"color 0.5", "c:0.5,1,1,1"},
      {"color 0 0 0 0", "c:0,0,0,0"},
      {"v 1 2 3 7", "v:1,2,3 i:7"},
      {"color 1 2 3 4 on", "c:1,2,3,4 b:1"},
      {"1 2 3 4 5 6", "i:1 i:2 i:3 i:4"},
      {"a b c e v 1 2 3", "s:a s:b s:c s:e"},
      {"d", "d:0"},
  };
  for (const Case& tc : cases) {
    ArgumentCursor c = ArgumentBuffer::Acquire();
    Console::ParseParameters(c, Console::Tokenize(tc.line, " ,\"()"), 0);
    EXPECT_EQ(Dump(c), tc.values) << tc.line;
  }
}

// Texts of 300 and 200 characters both come back with 127, and the 9 behind them is intact, so a
// cut text does not run into the next value.
TEST(ParseParameter, LongTextsAreCutToTheirSlot) {
  ArgumentCursor c = ArgumentBuffer::Acquire();
  Console::ParseParameters(c, {"\"" + std::string(300, 'q'), std::string(200, 'r'), "9"}, 0);
  // The first value's type lies in the lowest byte; with three values the top byte stays 0.
  EXPECT_EQ(c.TypeWord(), uint32_t(TYPE_STRING | TYPE_STRING << 8 | TYPE_INT << 16));
  c.SeekStart();
  EXPECT_EQ(c.PopString(), std::string(127, 'q'));
  EXPECT_EQ(c.PopString(), std::string(127, 'r'));
  EXPECT_EQ(c.Pop<int>(), 9);
}

// The answer is the index of the first unused token. From 1, vector takes itself and three
// numbers, giving 5; the 4 at index 5 gives 6; past the end the index comes back unchanged and no
// value is added.
TEST(ParseParameter, AnswersTheNextToken) {
  ArgumentCursor c = ArgumentBuffer::Acquire();
  Tokens t = {"x", "vector", "1", "2", "3", "4"};
  EXPECT_EQ(Console::ParseParameter(c, t, 1), 5u);
  EXPECT_EQ(Console::ParseParameter(c, t, 5), 6u);
  EXPECT_EQ(Console::ParseParameter(c, t, 6), 6u);
  EXPECT_EQ(c.Count(), 2u);
}

// These tests look at which characters occur, not at the form of the number, so an empty text, a
// lone minus and 1.2.3 pass, while an exponent or a leading space fails.
TEST(ConsoleText, NumberTests) {
  struct Case {
    std::string text;
    bool number, integer;
  };
  const Case cases[] = {{"", true, true},      {"-", true, true},      {"12", true, true},
                        {"1.5", true, false},  {"1.2.3", true, false}, {"--5", true, true},
                        {"1e5", false, false}, {" 1", false, false},   {"5u", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsNumberText(c.text), c.number) << c.text;
    EXPECT_EQ(IsIntegerText(c.text), c.integer) << c.text;
  }
}

TEST(ConsoleText, Conversions) {
  // Leading spaces are skipped and reading stops at the first character that does not fit; with no
  // digits the result is 0.
  EXPECT_EQ(FromString<int>("  42abc"), 42);
  EXPECT_EQ(FromString<int>("x"), 0);
  EXPECT_EQ(FromString<unsigned>("7"), 7u);
  EXPECT_EQ(FromString<float>("2.5"), 2.5f);
  EXPECT_EQ(FromString<double>("0.125"), 0.125);
  EXPECT_EQ(ToString(-12), "-12");
  EXPECT_EQ(ToString(12u), "12");
  EXPECT_EQ(ToString(static_cast<unsigned short>(65535)), "65535");
  EXPECT_EQ(ToString('k'), "k");
  EXPECT_EQ(ToString(1.0f / 3.0f), "0.333333");
  EXPECT_EQ(ToString(100.0f), "100");
  EXPECT_EQ(ToString(std::string("s")), "s");
  EXPECT_EQ(ToStringPrecision2(12345), "12345");
  std::string t = "MiXeD_Case-\xC9";
  ToLower(t);
  EXPECT_EQ(t, "mixed_case-\xC9");
}

}  // namespace
