/*
 * Gives scripted keys from a KeySource and, after the end, kEndOfInput through the counting guard.
 */
#include "common/piped_keyboard.h"

namespace common {

platform::KeyWord PipedKeyboard::readKey() {
    if (auto key = source_.take(true))
        return *key;
    return guard_.hit();
}

bool PipedKeyboard::keyAvailable() {
    // Ended input counts as available, so a polling program reads kEndOfInput instead of waiting
    // forever.
    return source_.available() || source_.ended();
}

} // namespace common
