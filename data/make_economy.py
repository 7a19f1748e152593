"""Writes catalogue.json and levels.json from the economy parameters below.

Usage: python3 data/make_economy.py data
The rationale of the numbers is in data/README.md; edit the parameters here, run this,
then check the milestone times with the headless autoplay listed there."""
import json, math, sys
# Economy parameters (tuned against the headless autoplay runs)
P = dict(profit1=1.0, profit_growth=2.15, lap1=4.0, lap_step=0.2,
         price1=100.0, price_growth=2.75, pc_hi=1.04, pc_lo=1.08,
         upg1=250.0, upg_growth=2.75, upg_coef=1.6, profit_upg=1.25,
         exp1=2, exp_growth=1.45)

def norm(v):
    # the amounts' normal form: unit 0 up to 1,000,000; above, a value from 1000 to 1,000,000
    u = 0
    while v > 1000000:
        v /= 1000.0; u += 1
    return round(v, 2 if u == 0 else 1), u

names = ["Pebble","Scout","Runabout","Hatch","Buggy","Coupe","Roadster","Rally","Wagon","Cruiser",
 "Sprinter","Tourer","Phantom","Comet","Falcon","Viper","Cyclone","Meteor","Stallion","Mirage",
 "Tempest","Raptor","Eclipse","Titan","Nova","Valkyrie","Nebula","Quasar","Zenith","Aurora"]

def catalogue():
    rows = []
    for L in range(1, 31):
        pps, ppsu = norm(P['profit1'] * P['profit_growth'] ** (L - 1))
        pr, pru = norm(P['price1'] * P['price_growth'] ** (L - 1))
        up, upu = norm(P['upg1'] * P['upg_growth'] ** (L - 1))
        pc = P['pc_hi'] - (P['pc_hi'] - P['pc_lo']) * (L - 1) / 29.0
        rows.append({
            "Name": names[L-1], "CurrencyId": 2, "Level": L,
            "PerCircleTime": round(P['lap1'] + P['lap_step'] * (L - 1), 2),
            "ProfitPerSec": pps, "ProfitPerSecUnit": ppsu,
            "Exp": int(round(P['exp1'] * P['exp_growth'] ** (L - 2))) if L > 1 else 0,
            "Prices": pr, "PricesUnit": pru,
            "PricesUpgrade": up, "PricesUnitUpgrade": upu,
            "PricesCoefficient": round(pc, 3),
            "PriceUpgradeCoefficient": P['upg_coef'],
            "ProfitPerUpgradeCoefficient": P['profit_upg'],
            "BuyFromLevel": max(1, L - 2),
        })
    return {"_ItemNodeDatas": rows}

def dump(obj, rowkey):
    # one row per line: readable and diff-friendly
    out = "{\n"
    keys = list(obj.keys())
    for i, k in enumerate(keys):
        v = obj[k]
        if isinstance(v, list):
            out += '  "%s": [\n' % k
            out += ",\n".join("    " + json.dumps(r, ensure_ascii=False) for r in v)
            out += "\n  ]"
        else:
            out += '  "%s": %s' % (k, json.dumps(v, ensure_ascii=False))
        out += ",\n" if i + 1 < len(keys) else "\n"
    return out + "}\n"


def levels():
    max_item = [6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20]
    in_play = [2, 3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 10]
    rows = []
    for l in range(1, LEVELS + 1):
        # The top level has no next one: no experience need, so the HUD shows "MAX".
        need = int(round(EXP_BASE * EXP_GROWTH ** (l - 1))) if l < LEVELS else 0
        rows.append({"Level": l,
                     "LevelUpExp": need,
                     "MaxItem": max_item[min(l, len(max_item)) - 1],
                     "MaxItemInPlay": in_play[min(l, len(in_play)) - 1]})
    return {"_LevelProperties": rows}

LEVELS = 40
EXP_BASE = 20
EXP_GROWTH = 1.55

def write_all(root):
    open(root + "/catalogue.json", "w").write(dump(catalogue(), "_ItemNodeDatas"))
    open(root + "/levels.json", "w").write(dump(levels(), "_LevelProperties"))

if __name__ == "__main__":
    root = sys.argv[1]
    write_all(root)
