#include "input/TextStream.h"

#include "DREV/cog/Cog.h"
#include "input/IODrev.h"
#include "input/KeyNameTable.h"
#include "platform/input/InputDevice.h"

namespace DREV {

namespace {

constexpr int kCodeBack = 14;
constexpr int kCodeLShift = 42;
constexpr int kCodeRShift = 54;
// Keys that are pressed together with the key that types; they type nothing themselves.
constexpr int kModifierCodes[] = {29, kCodeLShift, kCodeRShift, 56, 157, 184, 219, 220};
// The highest code searched for the key that types.
constexpr int kLastTypingCode = 254;

bool IsModifier(int code) {
  for (int m : kModifierCodes) {
    if (m == code) return true;
  }
  return false;
}

char ClassicUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

TextStream::~TextStream() {
  if (IODrev* io = IODrev::Instance()) io->RemoveTextStream(this);
}

void TextStream::Serialize(Stream& s) { Component::Serialize(s); }

void TextStream::OnAttach() {
  if (IODrev* io = IODrev::Instance()) io->AddTextStream(this);
  mActive = false;
  mKeyHeld = false;
  mLastChar = 0;
}

void TextStream::Activate() {
  mActive = true;
  mText.clear();
}

void TextStream::Deactivate() { mActive = false; }

bool TextStream::Update() {
  if (!mActive) return false;
  IODrev* io = IODrev::Instance();
  if (!io) return false;
  const plat::KeyboardState& keyboard = io->GetKeyboardBuffer();
  auto down = [&](int code) { return (keyboard.keys[code] & plat::kDownBit) != 0; };

  bool shift = down(kCodeLShift) || down(kCodeRShift);
  if (down(kCodeBack)) {
    if (!mKeyHeld && !mText.empty()) mText.pop_back();
    mKeyHeld = true;
    if (mOwner) mOwner->CallFunctionNoArgs("UpdateText");
    return true;
  }

  // The lowest key that is down decides; modifiers are passed over, or Shift (42) would hide
  // every key above it.
  int code = -1;
  for (int c = 0; c <= kLastTypingCode; ++c) {
    if (down(c) && !IsModifier(c)) {
      code = c;
      break;
    }
  }
  if (code < 0) {
    mLastChar = 0;
    mKeyHeld = false;
    return true;
  }

  char c = KeyNameTable::Instance().GetChar(code);
  if (c == 0 || c == mLastChar) {
    mKeyHeld = true;
    return true;
  }
  mLastChar = c;
  if (IsAlpha(c) && shift) c = ClassicUpper(c);
  mText.push_back(c);
  if (mOwner) mOwner->CallFunctionNoArgs("UpdateText");
  mKeyHeld = false;
  return true;
}

TextStreamFactory& TextStreamFactory::Instance() {
  static TextStreamFactory factory;
  return factory;
}

}  // namespace DREV
