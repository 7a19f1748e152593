"""The one source of the economy numbers: writes the designer data files below from the
parameters at the top of this file.

Usage: python3 data/make_economy.py [DIR]          write the files into DIR (default: data/)
       python3 data/make_economy.py --check [DIR]  exit 1 naming every file that differs

Files written: catalogue.json, levels.json, shop.json, levelup.json, rewards.json,
equipment.json, boosts.json, missions.json, wheel.json, offline.json. Change the numbers
here, never in those files; data/README.md explains each one and how to measure the result
with the headless autoplay."""
import json, os, sys

# ---- cars (catalogue.json) -------------------------------------------------------------
CARS = dict(profit1=1.0, profit_growth=2.15,      # coins a second on the track
            lap1=4.0, lap_step=0.2,               # seconds a lap
            price1=100.0, price_growth=2.75,      # shop price of the first car of a level
            # Each step up to level price_knee grows by price_growth, the steps above it by
            # price_growth_mid, those above price_knee_late by price_growth_late (the profit
            # growth): the time a new car level takes rises to about 4 h by car level 22,
            # then stays there up to the last level.
            price_knee=12, price_growth_mid=3.8, price_knee_late=17, price_growth_late=2.15,
            pc_hi=1.04, pc_lo=1.0,                # price growth per car bought, level 1 .. 30
            upg_share=2.5, upg_coef=1.6, profit_upg=1.25,   # first upgrade: 2.5 x the price
            exp1=2, exp_growth=1.45)              # experience of a merge producing level L
CAR_LEVELS = 30
# The quick-buy sells at least this many levels below the highest car reached (the
# catalogue's BuyFromLevel), so it rises with the player; the shop sells coins up to two below.
QUICK_BUY_BACK = 4

# ---- player levels (levels.json) -------------------------------------------------------
LEVELS = 40
EXP_BASE = 40
EXP_GROWTH = 1.72       # experience to the next level grows by this per level ...
EXP_KNEE = 18           # ... up to this level, then by EXP_GROWTH_LATE
EXP_GROWTH_LATE = 1.0
MAX_ITEM = [6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20]          # usable cells
IN_PLAY = [2, 3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 10]  # cars on the track

# ---- shop (shop.json) ------------------------------------------------------------------
BAR_SPEED = (0.35, 1.0)      # the shop's speed bar from level 1 to level 30
BAR_EARNING = (0.1, 1.0)     # and its earning bar
DIAMOND_PRICE1, DIAMOND_PRICE_STEP = 10, 5

# ---- level-up panel (levelup.json) -----------------------------------------------------
LEVELUP_GEMS = 100
LEVELUP_COINS1, LEVELUP_COINS_GROWTH = 500.0, 2.2   # shown only, never paid
DOLLAR_LEVELUP = [(2, 2, 0.28, 0.28), (3, 3, 1.5, 1.56), (4, 4, 5.5, 5.6), (5, 5, 4.0, 4.3),
                  (6, 6, 2.0, 2.3), (7, 7, 1.2, 1.4), (8, 8, 2.5, 2.56), (9, 15, 0.7, 1.0),
                  (16, 30, 0.01, 0.1)]
DOLLAR_UNLOCK = [(2, 2, 2.0, 2.3), (3, 3, 2.5, 2.67), (4, 4, 4.5, 4.87), (5, 5, 1.0, 1.2),
                 (6, 6, 1.3, 1.45), (7, 7, 0.6, 0.67), (8, 8, 0.7, 0.7), (9, 15, 0.7, 1.0),
                 (16, 30, 0.01, 0.1)]

# ---- box odds (rewards.json) -----------------------------------------------------------
# Reward boxes (missions, wheel): the first rows for the first levels, then the window
# below the highest car level reached.
REWARD_FIRST = [[(1, 100)], [(1, 85), (2, 15)], [(1, 50), (2, 35), (3, 15)]]
REWARD_WINDOW = [(-3, 15), (-2, 35), (-1, 35), (0, 15)]
# From car level REWARD_LATE_FROM on both windows lie three levels lower: there a car of the
# highest level is sixteen of the quick-buy's and hours of income, so a box near it outpaid
# the whole shop.
REWARD_LATE_FROM = 16
REWARD_WINDOW_LATE = [(-6, 15), (-5, 35), (-4, 35), (-3, 15)]
# Free boxes (a video when quick-buy cannot be paid): a little below the reward boxes.
FREE_FIRST = [[(1, 100)], [(1, 100)], [(1, 100)], [(1, 75), (2, 25)]]
FREE_WINDOW = [(-4, 30), (-3, 45), (-2, 25)]
FREE_WINDOW_LATE = [(-7, 30), (-6, 45), (-5, 25)]

# ---- equipment (equipment.json) --------------------------------------------------------
EQUIPMENT = [
    # name key, ability, currency, upgrade coefficient, price, unit, price growth, from, max
    ("Text_label_equipment_turbo_chargers", 1, 2, 1.5, 5000.0, 0, 2.4, 2, 20),
    ("Text_label_equipment_dealer_discount", 2, 0, 1.35, 10.0, 0, 1.5, 3, 10),
    ("Text_label_equipment_mechanic_discount", 4, 1, 1.35, 50.0, 0, 1.8, 4, 10),
    ("Text_label_equipment_sponsor_deal", 3, 3, 1.0, 0.0, 0, 1.0, 5, 5),
]
MULTI_REWARD = ("Text_label_equipment_coin_multiplier", 3, 3, 3.0, 0.0, 0, 1.0, 0, 0)

# ---- time jumps (boosts.json): diamonds per jump ---------------------------------------
BOOSTS = [("OneDay", "fx/coin", 20), ("SevenDay", "fx/coin", 120),
          ("FourteenDay", "ui/reward_x5_coins", 220), ("ThirtyDay", "ui/reward_x5_coins", 420)]

# ---- missions (missions.json): the counter target of each level ------------------------
DAILY = [("Merge", [5, 15, 30]), ("TapOnItem", [10, 30, 60]), ("TapOnBox", [5, 15]),
         ("BuyItem", [5, 15])]
PERMANENT = [("UpgradeItem", [3, 10, 25, 50]), ("GetBonus", [10, 25, 50])]
MISSION_ICONS = [("Merge", "fx/star"), ("TapOnItem", "fx/coin"), ("TapOnBox", "boxes/box_1"),
                 ("BuyItem", "ui/icon_shop"), ("UpgradeItem", "ui/icon_upgrade"),
                 ("GetBonus", "ui/icon_ads")]

# ---- lucky wheel (wheel.json) ----------------------------------------------------------
WHEEL_TURN = dict(_SpeedRotation=9, _MaxRoundRotation=4, _MaxPartItem=4)
WHEEL = [("X5RewardCoins", 60, 30, "ui/reward_x5_coins"), ("Diamonds", 3, 12, "fx/diamond"),
         ("SpeedUp", 150, 33, "ui/reward_speed_up"), ("Box", 2, 25, "boxes/box_2")]

# ---- offline earnings (offline.json): whole hours away and the share paid --------------
OFFLINE = [(0, 1, 100), (2, 2, 95), (3, 3, 90), (4, 4, 85), (5, 5, 80), (6, 6, 75), (7, 8, 70)]

NAMES = ["Pebble", "Scout", "Runabout", "Hatch", "Buggy", "Coupe", "Roadster", "Rally", "Wagon",
         "Cruiser", "Sprinter", "Tourer", "Phantom", "Comet", "Falcon", "Viper", "Cyclone",
         "Meteor", "Stallion", "Mirage", "Tempest", "Raptor", "Eclipse", "Titan", "Nova",
         "Valkyrie", "Nebula", "Quasar", "Zenith", "Aurora"]


def norm(v, digits_low=2, digits_high=1):
    # the amounts' normal form: unit 0 up to 1,000,000; above, a value from 1000 to 1,000,000
    u = 0
    while v > 1000000:
        v /= 1000.0
        u += 1
    return round(v, digits_low if u == 0 else digits_high), u


def j(v):
    return json.dumps(v, ensure_ascii=False)


def rows_block(rows, indent):
    pad = " " * indent
    return ",\n".join(pad + j(r) for r in rows)


def dump(obj):
    # one row per line: readable and diff-friendly
    out = "{\n"
    keys = list(obj.keys())
    for i, k in enumerate(keys):
        v = obj[k]
        if isinstance(v, list):
            out += '  "%s": [\n' % k + rows_block(v, 4) + "\n  ]"
        else:
            out += '  "%s": %s' % (k, j(v))
        out += ",\n" if i + 1 < len(keys) else "\n"
    return out + "}\n"


def dump_sections(sections):
    # {"A": {"rows": [...]}, ...}: two levels of keys, then one row per line
    parts = []
    for name, (key, rows) in sections:
        parts.append('  "%s": {\n    "%s": [\n%s\n    ]\n  }' % (name, key, rows_block(rows, 6)))
    return "{\n" + ",\n".join(parts) + "\n}\n"


def price(L):
    # first-car price of level L: the growth of each step up to L is the one of its band
    c, v = CARS, CARS['price1']
    for step in range(2, L + 1):
        v *= (c['price_growth'] if step <= c['price_knee'] else
              c['price_growth_mid'] if step <= c['price_knee_late'] else c['price_growth_late'])
    return v


def catalogue():
    c = CARS
    rows = []
    for L in range(1, CAR_LEVELS + 1):
        pps, ppsu = norm(c['profit1'] * c['profit_growth'] ** (L - 1))
        pr, pru = norm(price(L))
        up, upu = norm(c['upg_share'] * price(L))
        pc = c['pc_hi'] - (c['pc_hi'] - c['pc_lo']) * (L - 1) / (CAR_LEVELS - 1.0)
        rows.append({
            "Name": NAMES[L - 1], "CurrencyId": 2, "Level": L,
            "PerCircleTime": round(c['lap1'] + c['lap_step'] * (L - 1), 2),
            "ProfitPerSec": pps, "ProfitPerSecUnit": ppsu,
            "Exp": int(round(c['exp1'] * c['exp_growth'] ** (L - 2))) if L > 1 else 0,
            "Prices": pr, "PricesUnit": pru,
            "PricesUpgrade": up, "PricesUnitUpgrade": upu,
            "PricesCoefficient": round(pc, 3),
            "PriceUpgradeCoefficient": c['upg_coef'],
            "ProfitPerUpgradeCoefficient": c['profit_upg'],
            "BuyFromLevel": max(1, L - QUICK_BUY_BACK),
        })
    return dump({"_ItemNodeDatas": rows})


def levels():
    rows = []
    for l in range(1, LEVELS + 1):
        # The top level has no next one: no experience need, so the HUD shows "MAX".
        early, late = min(l, EXP_KNEE) - 1, max(0, l - EXP_KNEE)
        need = int(round(EXP_BASE * EXP_GROWTH ** early * EXP_GROWTH_LATE ** late)) if l < LEVELS else 0
        rows.append({"Level": l,
                     "LevelUpExp": need,
                     "MaxItem": MAX_ITEM[min(l, len(MAX_ITEM)) - 1],
                     "MaxItemInPlay": IN_PLAY[min(l, len(IN_PLAY)) - 1]})
    return dump({"_LevelProperties": rows})


def shop():
    def bar(ends, L):
        return round(ends[0] + (ends[1] - ends[0]) * (L - 1) / (CAR_LEVELS - 1.0), 3)
    detail = [{"Level": L, "Name": NAMES[L - 1], "Speed": bar(BAR_SPEED, L),
               "Earning": bar(BAR_EARNING, L)} for L in range(1, CAR_LEVELS + 1)]
    prices = [{"Level": L, "Price": DIAMOND_PRICE1 + DIAMOND_PRICE_STEP * (L - 1)}
              for L in range(1, CAR_LEVELS + 1)]
    text = dump_sections([("ItemShopDetail", ("_ItemShopProperties", detail)),
                          ("ItemDiamondPrices", ("_Prices", prices))])
    # pictures, not economy: kept as they are
    heads = {"ItemIcon": [{"id": i, "item_icon": "cars/car_%02d" % i} for i in (1, 2, 3)]}
    faces = {"ItemIcon": [{"id": 1, "item_icon": "fx/star"}, {"id": 2, "item_icon": "fx/gem"}]}
    textures = ["fx/coin", "ui/icon_shop", "ui/reward_x5_coins", "ui/icon_upgrade", "fx/coca",
                "fx/coca"]
    equip = [{"id": i + 1, "Texture": t} for i, t in enumerate(textures)]
    return (text[:-3] + ',\n  "ItemHeadData": %s,\n  "ItemFaceData": %s,\n'
            '  "EquipmentImage": {"_Equipment": [\n%s\n  ]}\n}\n'
            % (j(heads), j(faces), rows_block(equip, 4)))


def levelup():
    rewards = []
    for L in range(1, LEVELS + 1):
        v, u = norm(LEVELUP_COINS1 * LEVELUP_COINS_GROWTH ** (L - 1), 1, 1)
        rewards.append({"Level": L, "diamond_reward": LEVELUP_GEMS, "coins_reward": float(v),
                        "coins_unit_reward": u})

    def ranges(table):
        return ([{"FromLevel": -1000000, "ToLevel": 1, "Min": 0, "Max": 0}] +
                [{"FromLevel": a, "ToLevel": b, "Min": lo, "Max": hi} for a, b, lo, hi in table])
    return dump_sections([("RewardLevelup", ("RewardLevelUpProperties", rewards)),
                          ("DollarBonusLevelUp", ("_Ranges", ranges(DOLLAR_LEVELUP))),
                          ("DollarBonusUnlock", ("_Ranges", ranges(DOLLAR_UNLOCK)))])


def odds(first, window, late_from, late):
    rows = []
    for L in range(1, CAR_LEVELS + 1):
        w = late if L >= late_from else window
        pairs = first[L - 1] if L <= len(first) else [(L + d, p) for d, p in w]
        rows.append({"Level": L, "Details": [{"ItemLevel": i, "Percent": p} for i, p in pairs]})
    return rows


def rewards():
    return dump_sections([("RandomReward", ("_RewardProperties", odds(REWARD_FIRST, REWARD_WINDOW, REWARD_LATE_FROM, REWARD_WINDOW_LATE))),
                          ("RandomTouchBox", ("_RewardProperties", odds(FREE_FIRST, FREE_WINDOW, REWARD_LATE_FROM, FREE_WINDOW_LATE)))])


def equipment():
    def row(e):
        keys = ["Name", "AbilityId", "CurrencyId", "UpgradeCoefficient", "Price", "PriceUnit",
                "PriceCoefficient", "UpgradeFromLevel", "MaxLevel"]
        return dict(zip(keys, e))
    return dump({"_EquipmentData": [row(e) for e in EQUIPMENT], "MultiRewardData": row(MULTI_REWARD)})


def boosts():
    return dump({"boost_properties": [{"time_jump_id": i, "icon": c, "price_diamonds": p}
                                      for i, c, p in BOOSTS]})


def missions():
    def block(missions):
        out = []
        for mid, targets in missions:
            props = [j({"Level": i, "QuantityTarget": t}) for i, t in enumerate(targets)]
            lines = [", ".join(props[k:k + 3]) for k in range(0, len(props), 3)]
            out.append('    {"_MissionId": "%s", "_MissionProperties": [\n      %s]}'
                       % (mid, ",\n      ".join(lines)))
        return ",\n".join(out)
    icons = [{"MissionId": m, "Icon": i} for m, i in MISSION_ICONS]
    return ('{\n  "DailyQuest": [\n%s\n  ],\n  "MissionData": [\n%s\n  ],\n'
            '  "MissionIcon": [\n%s\n  ]\n}\n' % (block(DAILY), block(PERMANENT), rows_block(icons, 4)))


def wheel():
    obj = dict(WHEEL_TURN)
    obj["_WheelLuckyProperties"] = [{"Id": i, "Quantity": q, "Percent": p, "Icon": c}
                                    for i, q, p, c in WHEEL]
    return dump(obj)


def offline():
    return dump({"_OfflineProperties": [{"Min_Time": a, "Max_time": b, "PercentProfit": p}
                                        for a, b, p in OFFLINE]})


FILES = {"catalogue.json": catalogue, "levels.json": levels, "shop.json": shop,
         "levelup.json": levelup, "rewards.json": rewards, "equipment.json": equipment,
         "boosts.json": boosts, "missions.json": missions, "wheel.json": wheel,
         "offline.json": offline}


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    root = args[0] if args else os.path.dirname(os.path.abspath(__file__))
    differ = []
    for name, make in FILES.items():
        path = os.path.join(root, name)
        text = make()
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                differ.append(name)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    for name in differ:
        print("%s differs from what data/make_economy.py writes; run it and commit both"
              % os.path.join(root, name), file=sys.stderr)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
