#include "platform/input/InputHub.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace plat {

namespace {

constexpr int kKinds = 2;
constexpr int kCalls = 5;

int KindIndex(InputDeviceKind kind) { return kind == InputDeviceKind::Keyboard ? 0 : 1; }

// Sums saturate: a flood of motion must not wrap around to the other direction.
int32_t SaturatingAdd(int32_t a, int b) {
  int64_t sum = int64_t(a) + b;
  sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return int32_t(sum);
}

bool ValidCooperativeLevel(unsigned flags) {
  if (flags & ~(kCoopExclusive | kCoopNonExclusive | kCoopForeground | kCoopBackground)) return false;
  bool fg = flags & kCoopForeground, bg = flags & kCoopBackground;
  bool ex = flags & kCoopExclusive, nonex = flags & kCoopNonExclusive;
  if (fg == bg || ex == nonex) return false;
  // Neither the system keyboard nor the system mouse can be held exclusively in the background.
  return !(ex && bg);
}

}  // namespace

// Per-device state, owned by its device and listed in the core while the device lives.
struct DeviceSlot {
  InputDeviceKind kind;
  bool formatSet = false;
  unsigned coop = kCoopBackground | kCoopNonExclusive;
  bool acquired = false;
  int32_t dx = 0, dy = 0, wheel = 0;

  bool Foreground() const { return coop & kCoopForeground; }
  bool Exclusive() const { return coop & kCoopExclusive; }
  void ClearMotion() { dx = dy = wheel = 0; }
};

struct InputHub::Core {
  bool focused = false;
  KeyboardState keys;
  bool buttons[kMouseButtonCount] = {};
  bool hasCursor = false;
  int cursorX = 0, cursorY = 0;
  std::vector<DeviceSlot*> devices;
  std::function<void(bool)> relativeHandler;
  bool relative = false;
  bool failing[kKinds][kCalls] = {};

  bool Fails(InputDeviceKind kind, InputCall call) const { return failing[KindIndex(kind)][int(call)]; }

  // Relative mode follows whether any exclusive mouse is acquired.
  void UpdateRelative() {
    bool want = std::any_of(devices.begin(), devices.end(), [](const DeviceSlot* d) {
      return d->kind == InputDeviceKind::Mouse && d->acquired && d->Exclusive();
    });
    if (want == relative) return;
    relative = want;
    if (relativeHandler) relativeHandler(want);
  }
};

namespace {

class HubDevice : public InputDevice {
 public:
  HubDevice(std::shared_ptr<InputHub::Core> core, InputDeviceKind kind) : mCore(std::move(core)) {
    mSlot.kind = kind;
    mCore->devices.push_back(&mSlot);
  }

  ~HubDevice() override {
    auto& list = mCore->devices;
    list.erase(std::remove(list.begin(), list.end(), &mSlot), list.end());
    mCore->UpdateRelative();
  }

  InputDeviceKind GetKind() const override { return mSlot.kind; }

  bool SetDataFormat(InputDataFormat format) override {
    if (mCore->Fails(mSlot.kind, InputCall::SetDataFormat) || mSlot.acquired) return false;
    InputDataFormat fits =
        mSlot.kind == InputDeviceKind::Keyboard ? InputDataFormat::KeyboardKeys : InputDataFormat::MouseRelative;
    if (format != fits) return false;
    mSlot.formatSet = true;
    return true;
  }

  bool SetCooperativeLevel(unsigned flags) override {
    if (mCore->Fails(mSlot.kind, InputCall::SetCooperativeLevel) || mSlot.acquired) return false;
    if (!ValidCooperativeLevel(flags)) return false;
    mSlot.coop = flags;
    return true;
  }

  bool Acquire() override {
    if (mCore->Fails(mSlot.kind, InputCall::Acquire) || !mSlot.formatSet) return false;
    if (mSlot.Foreground() && !mCore->focused) return false;
    if (!mSlot.acquired) {
      // Motion counts from the moment of acquisition.
      mSlot.ClearMotion();
      mSlot.acquired = true;
      mCore->UpdateRelative();
    }
    return true;
  }

  void Unacquire() override {
    if (!mSlot.acquired) return;
    mSlot.acquired = false;
    mSlot.ClearMotion();
    mCore->UpdateRelative();
  }

  bool IsAcquired() const override { return mSlot.acquired; }

  bool GetState(KeyboardState& out) override {
    if (!Readable(InputDeviceKind::Keyboard)) return false;
    out = mCore->keys;
    return true;
  }

  bool GetState(MouseState& out) override {
    if (!Readable(InputDeviceKind::Mouse)) return false;
    out.x = mSlot.dx;
    out.y = mSlot.dy;
    out.wheel = mSlot.wheel;
    for (std::size_t i = 0; i < kMouseButtonCount; ++i) out.buttons[i] = mCore->buttons[i] ? kDownBit : 0;
    mSlot.ClearMotion();
    return true;
  }

 private:
  bool Readable(InputDeviceKind kind) const {
    return mSlot.kind == kind && mSlot.acquired && !mCore->Fails(kind, InputCall::GetState);
  }

  std::shared_ptr<InputHub::Core> mCore;
  DeviceSlot mSlot;
};

}  // namespace

InputHub::InputHub() : mCore(std::make_shared<Core>()) {}

InputHub::~InputHub() {
  // Devices may outlive the hub; they keep the core but must no longer call back into a
  // backend that is going away.
  mCore->relativeHandler = nullptr;
}

std::unique_ptr<InputDevice> InputHub::CreateDevice(InputDeviceKind kind) {
  if (mCore->Fails(kind, InputCall::Create)) return nullptr;
  return std::make_unique<HubDevice>(mCore, kind);
}

void InputHub::SetFocus(bool focused) {
  mCore->focused = focused;
  if (focused) return;
  for (DeviceSlot* d : mCore->devices) {
    if (d->Foreground()) {
      d->acquired = false;
      d->ClearMotion();
    }
  }
  mCore->keys = KeyboardState{};
  std::fill(std::begin(mCore->buttons), std::end(mCore->buttons), false);
  mCore->UpdateRelative();
}

bool InputHub::HasFocus() const { return mCore->focused; }

void InputHub::SetKey(int code, bool down) {
  if (code < 1 || code >= int(kKeyCount)) return;
  mCore->keys.keys[code] = down ? kDownBit : 0;
}

void InputHub::SetButton(int index, bool down) {
  if (index < 0 || index >= int(kMouseButtonCount)) return;
  mCore->buttons[index] = down;
}

void InputHub::AddMotion(int dx, int dy) {
  for (DeviceSlot* d : mCore->devices) {
    if (d->kind != InputDeviceKind::Mouse || !d->acquired) continue;
    d->dx = SaturatingAdd(d->dx, dx);
    d->dy = SaturatingAdd(d->dy, dy);
  }
}

void InputHub::AddWheel(int units) {
  for (DeviceSlot* d : mCore->devices) {
    if (d->kind == InputDeviceKind::Mouse && d->acquired) d->wheel = SaturatingAdd(d->wheel, units);
  }
}

void InputHub::SetCursor(int x, int y) {
  mCore->hasCursor = true;
  mCore->cursorX = x;
  mCore->cursorY = y;
}

bool InputHub::GetCursor(int& x, int& y) const {
  if (!mCore->hasCursor) return false;
  x = mCore->cursorX;
  y = mCore->cursorY;
  return true;
}

void InputHub::SetRelativeModeHandler(std::function<void(bool)> handler) {
  mCore->relativeHandler = std::move(handler);
}

bool InputHub::IsRelativeMode() const { return mCore->relative; }

void InputHub::SetFailing(InputDeviceKind kind, InputCall call, bool failing) {
  mCore->failing[KindIndex(kind)][int(call)] = failing;
}

}  // namespace plat
