/*
 * Resets fields in its own copy of the welcome; one without `auth`, or with a mode other than
 * `paired`, counts as proving no key.
 */
#include "LumivarReceiverKit/session/Disclosure.h"

namespace lumivar::receiver {

Welcome disclosed(Welcome welcome, Link link) {
    const bool provesKey = welcome.auth && welcome.auth->mode == AuthChallenge::Mode::paired;
    if (!link.onCable && !provesKey) {
        welcome.lendsMicrophone.reset();
        welcome.lendsCamera.reset();
    }
    if (!link.isPrivate()) welcome.updates.reset();
    return welcome;
}

} // namespace lumivar::receiver
