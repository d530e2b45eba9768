#pragma once
#include <string>

struct BalanceOptions;

// `ridgehaul-balance evaluate PLAN --out FILE`: the truck tuner's runs. Each line
// of PLAN names one run of one candidate body set:
//     candidate,assets,truck,location,engine/shocks/tires,style,seed,max_frames
// (`assets` an asset tree whose published/ holds that candidate's truck level
// files). The runs are played through the lab's process pool, `--jobs` at once;
// FILE gets one row a run in the plan's order: the candidate, the run's row of
// runs.csv and what BodyProbe measured.
class PlanEvaluation {
public:
    static int run(const BalanceOptions& options);
};
