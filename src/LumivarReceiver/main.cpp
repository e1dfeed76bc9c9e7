/*
 * Starts the receiver by handing control to `ReceiverLaunch::run`.
 */
#include "LumivarReceiverKit/app/ReceiverLaunch.h"

int main() {
    lumivar::receiver::ReceiverLaunch::run();
}
