// The poker odds engine: everything a caller needs, in one include.
//
// Pure computation on the caller's thread: no I/O, no global state beyond constant tables and the
// deck and tie-share vectors built before main runs.
#pragma once

#include "odds/Card.h"
#include "odds/DeckRule.h"
#include "odds/GameFlags.h"
#include "odds/GameRules.h"
#include "odds/HandEvaluator.h"
#include "odds/HandValue.h"
#include "odds/HoldemWinRates.h"
#include "odds/HolePairs.h"
#include "odds/Leaders.h"
#include "odds/OmahaWinRates.h"
#include "odds/Outs.h"
#include "odds/RankTables.h"
#include "odds/WinRateRequest.h"
#include "odds/WinRates.h"
