// The login page's own look: a dark brand page whatever the theme, so its
// colours are its own rather than the theme's roles.
#pragma once

namespace login_look {

// The text fields of the card and of the tenant dialog: light text on a
// dark, half-transparent box.
inline constexpr const char *fieldStyle = "QLineEdit {"
                                          " background-color: rgba(0, 0, 0, 138);"
                                          " color: white;"
                                          " border: 1px solid rgba(255, 255, 255, 110);"
                                          " border-radius: 12px;"
                                          " padding: 10px 12px;"
                                          " selection-background-color: #9400D3;"
                                          "}"
                                          "QLineEdit:focus { border: 2px solid rgba(255, 255, 255, 200); }";

} // namespace login_look
