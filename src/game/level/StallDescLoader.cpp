// TGameLogic: the stall descriptions of a level, read from their files in
// the order trade, bonus, attraction, and their final offering order. Times,
// prices, counts and per-level amounts cannot be negative: one below 0 is
// taken as 0, logged once naming the file, table and key (and the entry).
#include <algorithm>

#include "game/app/TextFormat.h"
#include "game/level/GameLogic.h"
#include "game/app/LevelScript.h"
#include "script/LuaTable.h"

namespace
{

using namespace levelscript;

// Indexed by stall kind, with %d taking the description's index n. Slot 0 holds the attraction
// files, slot 1 the trade ("stall") files and slot 2 the bonus files, which is the same slot
// layout as orders in ResolveDescriptionIds. With n = 4, slot 1 gives
// scripts/game_logic/stall/stall_4.lua.
const char* const kDescFiles[3] = {"scripts/game_logic/attr/attr_%d.lua", "scripts/game_logic/stall/stall_%d.lua",
                                   "scripts/game_logic/bonus/bonus_%d.lua"};

// Returns the index of the first element equal to id, or -1 when id is absent: in {7, 3, 5}, id 5
// gives 2 and id 4 gives -1.
int32_t PositionIn(const std::vector<int32_t>& order, int32_t id)
{
    const auto it = std::find(order.begin(), order.end(), id);
    return it == order.end() ? -1 : static_cast<int32_t>(it - order.begin());
}

// The per-level lists of one description file.
class TDescReader
{
public:
    // Holds references only. It is built as a temporary for each file in LoadDescriptions, so the
    // script and the description outlive it.
    TDescReader(TLevelScript& script, SStallDesc& desc) : script_(script), desc_(desc) {}

    // Order matters here. levelCount is set from the length of Money.build before the first List
    // call, and every List call and ReadBonus size their output by it. Without a Money table or a
    // build array, levelCount keeps the value it already had.
    void Read()
    {
        // The static_casts below are valid only because the description's real type matches kind,
        // as MakeDescription built it.
        const int32_t kind = desc_.kind;
        if (auto main = script_.Table("Main")) ReadMain(*main);
        if (auto sprite = script_.Table("Sprite")) ReadSprite(*sprite);
        if (auto time = script_.Table("Time")) ReadTime(*time);

        // Kept as a member so one Money table serves both the levelCount count and the lists that
        // follow. When the table is missing, List gets null and returns the per-level defaults
        // without logging again.
        money_ = script_.Table("Money");
        if (money_)
            if (auto build = script_.Array(*money_, "build", "Money"))
                desc_.levelCount = Count(*build, "Money.build");
        desc_.money.build = List(money_.get(), "Money", "build");
        if (kind == kStallTrade) static_cast<STradeStallDesc&>(desc_).profit = List(money_.get(), "Money", "profit");
        if (kind == kStallAttraction)
            static_cast<SAttrStallDesc&>(desc_).profit = List(money_.get(), "Money", "profit");
        desc_.money.repair = List(money_.get(), "Money", "repair");
        desc_.money.sell = List(money_.get(), "Money", "sell");
        desc_.money.pay = List(money_.get(), "Money", "pay");
        ReadAmounts("Mana", desc_.mana);
        ReadAmounts("Worker", desc_.workers);

        if (kind == kStallTrade)
        {
            auto& trade = static_cast<STradeStallDesc&>(desc_);
            // Read with Table's default argument, unlike the optional lookups in the bonus branch.
            // A missing table leaves all four lists at the per-level defaults.
            const std::unique_ptr<TLuaTable> good = script_.Table("Good");
            trade.goodStore = List(good.get(), "Good", "store");
            trade.goodSub = List(good.get(), "Good", "sub");
            trade.goodLimit = List(good.get(), "Good", "limit");
            trade.goodCost = List(good.get(), "Good", "cost");
        }
        else if (kind == kStallBonus)
        {
            // Both optional.
            if (auto lucky = script_.Table("Lucky", false)) desc_.lucky = List(lucky.get(), "Lucky", "build");
            if (auto good = script_.Table("Good", false)) desc_.good = List(good.get(), "Good", "build");
            // Runs after levelCount is known, because it builds one name pair per level.
            if (auto bonus = script_.Table("Bonus")) ReadBonus(*bonus);
        }
        else
        {
            // Every kind other than trade and bonus lands here, which matches MakeDescription's
            // default.
            auto& attr = static_cast<SAttrStallDesc&>(desc_);
            const std::unique_ptr<TLuaTable> fun = script_.Table("FunCustomer");
            attr.customerCount = List(fun.get(), "FunCustomer", "cnt");
        }
    }

private:
    // Fields outside the kind checks keep their defaults: tradeType for kinds other than trade,
    // and the two draft flags for attractions. The id read here replaces the file index that
    // LoadDescriptions stored.
    void ReadMain(const TLuaTable& main)
    {
        desc_.id = Int(main, "id");
        if (desc_.kind == kStallTrade) static_cast<STradeStallDesc&>(desc_).tradeType = Int(main, "trade_type");
        desc_.rightSide = Flag(main, "is_right_side");
        desc_.name = Label(main, "name");
        if (desc_.kind != kStallAttraction)
        {
            desc_.draft = Flag(main, "is_draft");
            desc_.draftAccess = Flag(main, "is_draft_access");
        }
        // Floored at 0 and logged under the label Main.draft_cost.
        desc_.draftCost = script_.Amount(Number(main, "draft_cost"), 0, "Main.draft_cost");
    }

    void ReadSprite(const TLuaTable& sprite)
    {
        desc_.clickMask = Text(sprite, "click_mask");
        desc_.icon = Text(sprite, "ico");
        desc_.iconDisabled = Text(sprite, "ico_d");
        desc_.breakImage = Text(sprite, "break_image");
        desc_.sellImage = Text(sprite, "sell_image");
        // Each ground row is {image, x, y} at 1-based Lua positions; rows that are not tables are
        // skipped.
        if (auto ground = script_.Array(sprite, "ground", "Sprite"))
            for (const TLuaRow& row : TLuaRows(*ground, "Sprite.ground"))
                if (row.table)
                    desc_.ground.push_back({TextAt(*row.table, 1), {IntAt(*row.table, 2), IntAt(*row.table, 3)}});
        ReadLayers(sprite, "image", desc_.images);
        ReadLayers(sprite, "anim", desc_.anims);
        if (auto particles = script_.Array(sprite, "particle", "Sprite"))
            for (const TLuaRow& row : TLuaRows(*particles, "Sprite.particle"))
            {
                if (!row.table) continue;
                const TLuaTable& p = *row.table;
                // Eight entries per row, in order: two texts, a number, a pair, a number and a
                // second pair.
                desc_.particles.push_back({TextAt(p, 1), TextAt(p, 2), IntAt(p, 3), {IntAt(p, 4), IntAt(p, 5)},
                                           IntAt(p, 6), {IntAt(p, 7), IntAt(p, 8)}});
            }
    }

    // Rows are {name, number, x, y}. A missing array leaves out unchanged.
    void ReadLayers(const TLuaTable& sprite, const char* key, std::vector<SStallDesc::SLayer>& out)
    {
        auto list = script_.Array(sprite, key, "Sprite");
        if (!list) return;
        for (const TLuaRow& row : TLuaRows(*list, key))
            if (row.table)
                out.push_back({TextAt(*row.table, 1), IntAt(*row.table, 2), {IntAt(*row.table, 3), IntAt(*row.table, 4)}});
    }

    void ReadTime(const TLuaTable& time)
    {
        SStallDesc::STimes& t = desc_.time;
        // Each time is floored at 0, with its log label built from the key, so pre_buy logs as
        // Time.pre_buy.
        auto ms = [&](const char* key)
        { return script_.Amount(Number(time, key), 0, TString::Format("Time.%s", key).CStr()); };
        t.build = ms("build");
        t.upgrade = ms("upgrade");
        t.repair = ms("repair");
        t.crash = ms("crash");
        t.pay = ms("pay");
        t.preBuy = ms("pre_buy");
        t.buy = ms("buy");
    }

    void ReadAmounts(const char* name, SStallDesc::SAmounts& out)
    {
        const std::unique_ptr<TLuaTable> table = script_.Table(name);
        out.build = List(table.get(), name, "build");
        out.repair = List(table.get(), name, "repair");
        out.sell = List(table.get(), name, "sell");
    }

    // Each bonus_name entry is a label key. Its looked-up text is split at the colon FindChar
    // finds, so "Speed:+10%" gives the name Speed and the value name +10%. Text without a colon
    // goes whole into both. Without the array, each level gets two empty strings, and one pair is
    // appended per level.
    void ReadBonus(const TLuaTable& bonus)
    {
        auto& desc = static_cast<SBonusStallDesc&>(desc_);
        desc.local = Flag(bonus, "local");
        desc.bonusType = Int(bonus, "type");
        desc.bonusPattern = Text(bonus, "bonus_pattern");
        desc.bonus = List(&bonus, "Bonus", "bonus");
        const std::unique_ptr<TLuaTable> names = script_.Array(bonus, "bonus_name", "Bonus");
        for (int i = 1; i <= desc.levelCount; ++i)
        {
            const TString text = names ? LookUpLabel(TextAt(*names, i)) : TString();
            const int colon = text.FindChar(':');
            desc.bonusName.push_back(colon < 0 ? text : text.Substring(0, colon));
            desc.bonusValueName.push_back(colon < 0 ? text : text.Substring(colon + 1));
        }
    }

    // Exactly levelCount values, none below 0 (each such entry logged); a
    // list missing while levels are counted is logged (a missing table was
    // logged already).
    std::vector<int32_t> List(const TLuaTable* table, const char* tableName, const char* key)
    {
        std::unique_ptr<TLuaTable> list;
        if (table != nullptr)
        {
            list = table->GetTable(key);
            if (!list && desc_.levelCount > 0)
                script_.Log(TString::Format("no list %s.%s; read as zeros", tableName, key));
        }
        // PerLevel supplies levelCount values. When the list exists, each value is replaced by its
        // 1-based entry floored at 0 and logged with a label such as Money.build[3]. File entries
        // past levelCount are never read.
        std::vector<int32_t> values = PerLevel(list.get(), desc_.levelCount);
        if (!list) return values;
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = script_.Amount(list->GetNumberAt(static_cast<double>(i + 1)), 0,
                                       TString::Format("%s.%s[%d]", tableName, key, int(i + 1)).CStr());
        return values;
    }

    TLevelScript& script_;
    SStallDesc& desc_;
    std::unique_ptr<TLuaTable> money_;
};

// Any kind other than trade or bonus yields an attraction description.
std::unique_ptr<SStallDesc> MakeDescription(int32_t kind)
{
    switch (kind)
    {
        case kStallTrade:
            return std::make_unique<STradeStallDesc>();
        case kStallBonus:
            return std::make_unique<SBonusStallDesc>();
        default:
            return std::make_unique<SAttrStallDesc>();
    }
}

}  // namespace

const std::vector<int32_t>& TGameLogic::GetStallUse(int32_t kind) const
{
    // Kinds outside 0..2 get this shared static empty vector, so the returned reference stays
    // valid.
    static const std::vector<int32_t> none;
    return kind >= 0 && kind <= 2 ? stallUse_[static_cast<size_t>(kind)] : none;
}

void TGameLogic::LoadDescriptions()
{
    // One description is added per entry of each kind's use list, used or not, in the order trade,
    // bonus, attraction.
    for (const int32_t kind : {kStallTrade, kStallBonus, kStallAttraction})
    {
        const std::vector<int32_t>& use = stallUse_[static_cast<size_t>(kind)];
        for (size_t n = 0; n < use.size(); ++n)
        {
            std::unique_ptr<SStallDesc> desc = MakeDescription(kind);
            desc->id = static_cast<int32_t>(n);
            // An entry of 0 reads no file, so its description keeps its defaults and its id stays
            // at the index n.
            if (use[n] != 0)
            {
                TLevelScript script(TString::Format(kDescFiles[kind], static_cast<int>(n)));
                TDescReader(script, *desc).Read();
            }
            AddDescription(std::move(desc));
        }
    }
}

void TGameLogic::ResolveDescriptionIds()
{
    const std::vector<int32_t>* orders[3] = {&info_.attrOrder, &info_.tradeOrder, &info_.bonusOrder};
    for (const int32_t kind : {kStallAttraction, kStallTrade, kStallBonus})
    {
        auto& list = level_.descriptions[kind];
        for (auto& desc : list) desc->id = PositionIn(*orders[kind], desc->id);
        // Ids become positions in the level's order for that kind, and ids absent from it become
        // -1. With order {12, 5} and ids 5, 12, 9, they become 1, 0, -1 and sort as -1, 0, 1. The
        // stable sort keeps load order among equal ids, so unlisted descriptions come first.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
    }
    // The conditions that name a stall by its id.
    GetHud().VisitTaskConditions([&orders](int32_t kind, int32_t stallKind, int32_t& stallId) {
        // Task conditions are remapped by the same order so they still name the stall by its new
        // id. The range check keeps stallKind a valid index into orders.
        if (TaskNamesStall(kind) && stallKind >= 0 && stallKind <= 2) stallId = PositionIn(*orders[stallKind], stallId);
    });
}
