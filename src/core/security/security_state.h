#pragma once

// Where the device stands with the encryption password.
enum class SecurityState {
    virgin,    // no password data on this device
    ready,     // password data present and the key held in memory
    recovery,  // password data present, key not held: the password must be typed once
};
