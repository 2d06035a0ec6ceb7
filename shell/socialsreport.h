// SPDX-License-Identifier: MIT
#pragma once

class QTextStream;

namespace qvn {

class SocialsScreen;

/// The console lines of `make run` for the socials tab, from the tab's own models on `screen`
/// (made on the program's installed socials services), as the window would show them now:
///   "Friends on campus: 2 of 2 friends on campus now: Grace Hopper in HG and …"
///   "Friends list: 2 friends: Grace Hopper (shared), Linus Pauling"
///   "Friend page Grace Hopper: On campus · HG; this week 3 h 10 min; longest day 1 h · Tue"
/// for each friend on the card, and one line per group card:
///   "Group card Lunch crew: 3 members · You, Grace, Linus; 2 on campus now; Last: Mensa, yesterday" Main
///   thread; reads only.
void printSocialsTab(SocialsScreen &screen, QTextStream &out);

} // namespace qvn
