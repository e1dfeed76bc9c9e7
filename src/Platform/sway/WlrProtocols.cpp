/*
 * Describes the wlroots screen copy and virtual pointer protocols and the virtual keyboard
 * protocol to libwayland, and wraps their requests in typed functions. The tables of messages say
 * how arguments are encoded, the wl_interface objects tie them to protocol names, and each wrapper
 * sends one request by its opcode. An opcode is a position in a table, so tables, enums, counts
 * and the order of arguments in the wrappers must change together. Requests are only queued here;
 * the caller flushes the connection.
 */
#include "Platform/sway/WlrProtocols.h"

namespace lumivar::platform::wlr {
namespace {

// The types of each message's arguments, in order: the interface of an object or a new object, null for a number.
const wl_interface* captureOutputTypes[] = {&screencopyFrame, nullptr, &wl_output_interface};
// One entry for each letter of "nioiiii": the new frame, the cursor flag, the output, then four
// numbers.
const wl_interface* captureRegionTypes[] = {&screencopyFrame, nullptr, &wl_output_interface, nullptr, nullptr,
                                            nullptr,          nullptr};
const wl_interface* bufferTypes[] = {&wl_buffer_interface};
// Shared by the messages that carry no objects. libwayland reads one entry per argument, so five
// suffice for the longest, motion_absolute; a longer message would need more.
const wl_interface* numbers[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* createPointerTypes[] = {&wl_seat_interface, &virtualPointer};
// The new object comes last here, whereas in the capture requests it comes first.
const wl_interface* createPointerOnOutputTypes[] = {&wl_seat_interface, &wl_output_interface, &virtualPointer};
const wl_interface* createKeyboardTypes[] = {&wl_seat_interface, &virtualKeyboard};

// A signature names each argument's kind (i int, u uint, f fixed, h descriptor, o object, n new object, ? before one
// that may be null), after the version it came in.
const wl_message managerRequests[] = {
    {"capture_output", "nio", captureOutputTypes},
    {"capture_output_region", "nioiiii", captureRegionTypes},
    {"destroy", "", nullptr},
};

// The order is the protocol's and not alphabetical or by use: copy_with_damage came with version
// 2, so it follows destroy and has opcode 2.
const wl_message frameRequests[] = {
    {"copy", "o", bufferTypes},
    {"destroy", "", nullptr},
    {"copy_with_damage", "2o", bufferTypes},
};

// An event's position selects the handler in ScreencopyFrameListener, so that struct's fields must
// keep this order. The leading digits mean that damage needs version 2, and linux_dmabuf and
// buffer_done version 3.
const wl_message frameEvents[] = {
    {"buffer", "uuuu", numbers},   {"flags", "u", numbers},      {"ready", "uuu", numbers},
    {"failed", "", nullptr},       {"damage", "2uuuu", numbers}, {"linux_dmabuf", "3uuu", numbers},
    {"buffer_done", "3", nullptr},
};

// Both seat and output may be null, as their question marks say; the new pointer may not.
const wl_message pointerManagerRequests[] = {
    {"create_virtual_pointer", "?on", createPointerTypes},
    {"destroy", "", nullptr},
    {"create_virtual_pointer_with_output", "2?o?on", createPointerOnOutputTypes},
};

const wl_message pointerRequests[] = {
    {"motion", "uff", numbers},   {"motion_absolute", "uuuuu", numbers},
    {"button", "uuu", numbers},   {"axis", "uuf", numbers},
    {"frame", "", nullptr},       {"axis_source", "u", numbers},
    {"axis_stop", "uu", numbers}, {"axis_discrete", "uufi", numbers},
    {"destroy", "", nullptr},
};

// This protocol has no request to destroy the manager, so there is no destroy overload for it
// below.
const wl_message keyboardManagerRequests[] = {
    {"create_virtual_keyboard", "on", createKeyboardTypes},
};

const wl_message keyboardRequests[] = {
    {"keymap", "uhu", numbers},
    {"key", "uuu", numbers},
    {"modifiers", "uuuu", numbers},
    {"destroy", "", nullptr},
};

// Opcode 0, the creation without an output, is left out because createPointer sends the later
// form.
enum PointerManagerRequest : std::uint32_t { pointerManagerDestroyRequest = 1, createPointerOnOutputRequest = 2 };
// Positions in pointerRequests. Opcode 0, relative motion, has no wrapper.
enum PointerRequest : std::uint32_t {
    motionAbsoluteRequest = 1,
    buttonRequest = 2,
    axisRequest = 3,
    frameRequest = 4,
    axisSourceRequest = 5,
    axisStopRequest = 6,
    axisDiscreteRequest = 7,
    pointerDestroyRequest = 8,
};
enum KeyboardRequest : std::uint32_t {
    keymapRequest = 0,
    keyRequest = 1,
    modifiersRequest = 2,
    keyboardDestroyRequest = 3,
};

// Opcode 1, the capture of a region, is described in the table but not sent.
enum ManagerRequest : std::uint32_t { captureOutputRequest = 0, managerDestroyRequest = 2 };
enum FrameRequest : std::uint32_t { copyRequest = 0, frameDestroyRequest = 1, copyWithDamageRequest = 2 };

// Wayland's object types are opaque names for a wl_proxy, which is what makes this cast valid.
wl_proxy* proxy(auto* object) {
    return reinterpret_cast<wl_proxy*>(object);
}

} // namespace

// The fields are name, version, number of requests, requests, number of events, events. The
// numbers must match the arrays above, since libwayland has no other way to know their length.
const wl_interface screencopyManager = {"zwlr_screencopy_manager_v1", 3, 3, managerRequests, 0, nullptr};
// Three requests and seven events.
const wl_interface screencopyFrame = {"zwlr_screencopy_frame_v1", 3, 3, frameRequests, 7, frameEvents};
const wl_interface virtualPointerManager = {
    "zwlr_virtual_pointer_manager_v1", 2, 3, pointerManagerRequests, 0, nullptr};
// Nine requests and no events, so a virtual pointer needs no listener.
const wl_interface virtualPointer = {"zwlr_virtual_pointer_v1", 2, 9, pointerRequests, 0, nullptr};
const wl_interface virtualKeyboardManager = {"zwp_virtual_keyboard_manager_v1", 1, 1,
                                             keyboardManagerRequests,           0, nullptr};
const wl_interface virtualKeyboard = {"zwp_virtual_keyboard_v1", 1, 4, keyboardRequests, 0, nullptr};

// The null stands where the signature has "n"; libwayland fills in the new object's id. The frame
// inherits the manager's version, and SwayScreenSource starts its copy on buffer_done, so the
// manager has to be bound at version 3.
zwlr_screencopy_frame_v1* captureOutput(zwlr_screencopy_manager_v1* manager, bool withCursor, wl_output* output) {
    return reinterpret_cast<zwlr_screencopy_frame_v1*>(
        wl_proxy_marshal_flags(proxy(manager), captureOutputRequest, &screencopyFrame,
                               wl_proxy_get_version(proxy(manager)), 0, nullptr, withCursor ? 1 : 0, output));
}

// The flag makes libwayland free the proxy in the same step as it sends the request, so the
// pointer must not be used afterwards. The other destroy overloads work alike.
void destroy(zwlr_screencopy_manager_v1* manager) {
    wl_proxy_marshal_flags(proxy(manager), managerDestroyRequest, nullptr, wl_proxy_get_version(proxy(manager)),
                           WL_MARSHAL_FLAG_DESTROY);
}

// libwayland treats the listener as an array of function pointers indexed by event opcode. It
// keeps the pointer and does not copy the struct, so the listener must outlive the frame.
void listen(zwlr_screencopy_frame_v1* frame, const ScreencopyFrameListener* listener, void* data) {
    wl_proxy_add_listener(proxy(frame),
                          reinterpret_cast<void (**)(void)>(const_cast<ScreencopyFrameListener*>(listener)), data);
}

// Copies the output as it is now, without waiting for a change.
void copy(zwlr_screencopy_frame_v1* frame, wl_buffer* buffer) {
    wl_proxy_marshal_flags(proxy(frame), copyRequest, nullptr, wl_proxy_get_version(proxy(frame)), 0, buffer);
}

// The compositor holds this copy back until the output is damaged, and reports the damage before
// ready. It needs version 2.
void copyWithDamage(zwlr_screencopy_frame_v1* frame, wl_buffer* buffer) {
    wl_proxy_marshal_flags(proxy(frame), copyWithDamageRequest, nullptr, wl_proxy_get_version(proxy(frame)), 0, buffer);
}

void destroy(zwlr_screencopy_frame_v1* frame) {
    wl_proxy_marshal_flags(proxy(frame), frameDestroyRequest, nullptr, wl_proxy_get_version(proxy(frame)),
                           WL_MARSHAL_FLAG_DESTROY);
}

// Arguments follow "2?o?on": seat, output, then the null for the new object. The manager must be
// bound at version 2.
zwlr_virtual_pointer_v1* createPointer(zwlr_virtual_pointer_manager_v1* manager, wl_seat* seat, wl_output* output) {
    return reinterpret_cast<zwlr_virtual_pointer_v1*>(
        wl_proxy_marshal_flags(proxy(manager), createPointerOnOutputRequest, &virtualPointer,
                               wl_proxy_get_version(proxy(manager)), 0, seat, output, nullptr));
}

void destroy(zwlr_virtual_pointer_manager_v1* manager) {
    wl_proxy_marshal_flags(proxy(manager), pointerManagerDestroyRequest, nullptr, wl_proxy_get_version(proxy(manager)),
                           WL_MARSHAL_FLAG_DESTROY);
}

// The position is a fraction of the given extent: x 960 of width 1920 is the middle, whatever the
// output's real size.
void moveTo(zwlr_virtual_pointer_v1* pointer, std::uint32_t time, std::uint32_t x, std::uint32_t y, std::uint32_t width,
            std::uint32_t height) {
    wl_proxy_marshal_flags(proxy(pointer), motionAbsoluteRequest, nullptr, wl_proxy_get_version(proxy(pointer)), 0,
                           time, x, y, width, height);
}

// The button is a Linux input event code, such as BTN_LEFT, and not a count from 1.
void button(zwlr_virtual_pointer_v1* pointer, std::uint32_t time, std::uint32_t button, bool down) {
    wl_proxy_marshal_flags(proxy(pointer), buttonRequest, nullptr, wl_proxy_get_version(proxy(pointer)), 0, time,
                           button, down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
}

// Scroll values travel as 24.8 fixed point, so 1.5 is sent as 384 and finer steps than 1/256 are
// lost.
void axis(zwlr_virtual_pointer_v1* pointer, std::uint32_t time, std::uint32_t axis, double value) {
    wl_proxy_marshal_flags(proxy(pointer), axisRequest, nullptr, wl_proxy_get_version(proxy(pointer)), 0, time, axis,
                           wl_fixed_from_double(value));
}

// Closes a group of pointer events that belong together, such as an axis with its source; it is to
// be sent after them.
void frame(zwlr_virtual_pointer_v1* pointer) {
    wl_proxy_marshal_flags(proxy(pointer), frameRequest, nullptr, wl_proxy_get_version(proxy(pointer)), 0);
}

void axisSource(zwlr_virtual_pointer_v1* pointer, std::uint32_t source) {
    wl_proxy_marshal_flags(proxy(pointer), axisSourceRequest, nullptr, wl_proxy_get_version(proxy(pointer)), 0, source);
}

void axisStop(zwlr_virtual_pointer_v1* pointer, std::uint32_t time, std::uint32_t axis) {
    wl_proxy_marshal_flags(proxy(pointer), axisStopRequest, nullptr, wl_proxy_get_version(proxy(pointer)), 0, time,
                           axis);
}

// Carries wheel clicks as a whole number beside the continuous distance that axis alone would
// give.
void axisDiscrete(zwlr_virtual_pointer_v1* pointer, std::uint32_t time, std::uint32_t axis, double value,
                  std::int32_t steps) {
    wl_proxy_marshal_flags(proxy(pointer), axisDiscreteRequest, nullptr, wl_proxy_get_version(proxy(pointer)), 0, time,
                           axis, wl_fixed_from_double(value), steps);
}

void destroy(zwlr_virtual_pointer_v1* pointer) {
    wl_proxy_marshal_flags(proxy(pointer), pointerDestroyRequest, nullptr, wl_proxy_get_version(proxy(pointer)),
                           WL_MARSHAL_FLAG_DESTROY);
}

// The signature "on" has no question mark, so unlike createPointer this needs a real seat. The 0
// is the manager's only opcode.
zwp_virtual_keyboard_v1* createKeyboard(zwp_virtual_keyboard_manager_v1* manager, wl_seat* seat) {
    return reinterpret_cast<zwp_virtual_keyboard_v1*>(wl_proxy_marshal_flags(
        proxy(manager), 0, &virtualKeyboard, wl_proxy_get_version(proxy(manager)), 0, seat, nullptr));
}

// The memory is a file descriptor. libwayland duplicates it when it queues the request, so the
// caller still owns its own and closes it. The protocol wants a keymap before any key or modifiers
// request.
void keymap(zwp_virtual_keyboard_v1* keyboard, std::uint32_t format, int memory, std::uint32_t size) {
    wl_proxy_marshal_flags(proxy(keyboard), keymapRequest, nullptr, wl_proxy_get_version(proxy(keyboard)), 0, format,
                           memory, size);
}

// The key is a raw code that the compositor looks up in the keymap sent before, not a character.
void key(zwp_virtual_keyboard_v1* keyboard, std::uint32_t time, std::uint32_t key, bool down) {
    wl_proxy_marshal_flags(proxy(keyboard), keyRequest, nullptr, wl_proxy_get_version(proxy(keyboard)), 0, time, key,
                           down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
}

// The first three are bit masks whose meaning comes from the keymap; group is the index of the
// active layout.
void modifiers(zwp_virtual_keyboard_v1* keyboard, std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
               std::uint32_t group) {
    wl_proxy_marshal_flags(proxy(keyboard), modifiersRequest, nullptr, wl_proxy_get_version(proxy(keyboard)), 0,
                           depressed, latched, locked, group);
}

void destroy(zwp_virtual_keyboard_v1* keyboard) {
    wl_proxy_marshal_flags(proxy(keyboard), keyboardDestroyRequest, nullptr, wl_proxy_get_version(proxy(keyboard)),
                           WL_MARSHAL_FLAG_DESTROY);
}

} // namespace lumivar::platform::wlr
