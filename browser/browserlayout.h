#pragma once
// Which of the two browser windows a shared menu is built for: their menus differ in
// a few captions, item names and addresses.
enum class BrowserLayout { SinglePane, MultiPane };
