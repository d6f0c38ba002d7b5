#pragma once
// The component that collects typed text for its cog from the raw keyboard, one character per
// key press, with Backspace and Shift, and calls "UpdateText" on its cog when the text changes.
// While active it holds the keyboard, so no control map runs.
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"

namespace DREV {

class TextStream : public Component {
 public:
  TextStream() = default;
  // Leaves the IO drev's list.
  ~TextStream() override;
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // Attributes only.
  void Serialize(Stream& stream) override;
  // Joins the IO drev's list, inactive.
  void OnAttach() override;
  std::string GetTypeName() const override { return CompTypeNameOf(COMP_TEXTSTREAM); }
  int GetCompID() const override { return COMP_TEXTSTREAM; }

  // Starts collecting a fresh text.
  void Activate();
  // Stops collecting; the text stays.
  void Deactivate();
  bool IsActive() const { return mActive; }
  std::string GetText() const { return mText; }

  // One turn of typing; true when the component took the keyboard (every turn while active).
  bool Update();

 private:
  bool mKeyHeld = false;
  char mLastChar = 0;
  bool mActive = false;
  std::string mText;
};

class TextStreamFactory : public TypedComponentFactory<TextStream> {
 public:
  static TextStreamFactory& Instance();
};

}  // namespace DREV
