#pragma once

#include <cstddef>
#include <cstdint>

// The fixed column, record and kind names that the native game code looks up, in
// their fixed order. Each becomes a key: the hashed id of its exact text.
#define SKYFORT_DATA_KEY_NAMES(X) \
    X(Name) X(Class) X(NameTID) X(InfoTID) X(MaxLevel) X(HousingSpace) X(ConditionBuildingLevel) \
    X(BuildingTime) X(BuildingResouce) X(BuildingCost) X(LaboratoryLevel) X(UpgradeTimeH) \
    X(UpgradeResource) X(UpgradeCost) X(BuildingExp) X(SoldierType) X(AttackTargetType) \
    X(PreferedTargetDamageMod) X(Speed) X(HitPoint) X(AttackSpeed) X(AttackRange) X(Damage) \
    X(DamageRadius) X(AttackBulletID) X(TheTypeOfAttack) X(AttackValue1) X(AttackValue2) \
    X(SummonLimit) X(CallFrequency) X(DrivingDistance) X(CounterAttackType) X(AlertRadius) \
    X(SmallIcon) X(Size) X(SizeOffect) X(ConstructionTime) X(LayTime) X(CastleBuildingResouce) \
    X(CastleBuildingCost) X(LayResouce) X(LayCost) X(TownHallLevel) X(LaboratoryUnlock) \
    X(UpgradeResourceType) X(UpgradeCostResource) X(ConditionBuilding) X(ProduceClass) \
    X(ProduceResource) X(ProducePerHour) X(ResourceIconLimit) X(MaxStoredCrystal) \
    X(MaxStoredMagicspring) X(MaxStoredObsidian) X(MaxStoredArmy) X(MaxStoredSpell) X(RegenTime) \
    X(Icon) X(PenetrationRange) X(TotalValue) X(IncreasedAttack) X(MobileGrowth) \
    X(IncreasesMaximumLife) X(RandomRadius) X(AttackSpeedDecreasePercentage) X(Duration) \
    X(ReductionPercentage) X(TriggerRadius) X(RepairCost) X(FrozenTime) X(TrapDuration) X(Bullet) \
    X(NameHID) X(TaskID) X(FrontID) X(TaskTpye) X(NeedNum) X(NeedLv) X(NeddHallLv) X(CanNum) \
    X(CanLv) X(TaskCrystal) X(TaskMagicspring) X(Taskgem) X(SingleLv) X(TaskName) X(TaskContent) \
    X(MilitaryCamp) X(CrystalVein) X(MagicSpringCollector) X(CrystalStorage) X(WaterStorage) \
    X(PracticeField) X(DefenseOfTheStone) X(Moat) X(Tower) X(HeavyCrossbow) X(Prophet) X(Catapult) \
    X(GuildCastle) X(WorkerHut) X(Laboratory) X(TheSoulOfNature) X(MagicAssociation) X(ShipYard) \
    X(OilTrap) X(TransferMatrix) X(ExplosiveElf) X(LightPillar) X(MagicMissile) X(DefenseFacility) \
    X(Infantry) X(Archers) X(BountyHunter) X(IntrepidPioneer) X(WindSpirit) X(Oracle) X(Griffin) \
    X(Treants) X(FireBallSpell) X(HealingSpell) X(BerserkSpell) X(StrengthenSpell) X(IceSpell) \
    X(TownUnlock) X(PracticeFieldUnlock) X(PreferredModulus) X(Worker) X(SorcererPlatform) X(ForGod) \
    X(AirShip) X(EXP) X(RING) X(ArmyLevelDatabase) X(Soldier) X(SingleBattle) X(JojnGuild) \
    X(OnlineBattle) X(Reinforce) X(crystal) X(magicspring) X(gem) X(obsidian) X(VIP) X(shiled) \
    X(SmallTreants) X(TownHall) X(Diamond) X(Energy) X(PopulationCountCard) X(PopulationTimeCard) \
    X(Scouter) X(Villager)

// The game's data keys: the ids of the names above, hashed once at start so that no
// frequent lookup hashes text. `DataKeys::Moat` is the id of "Moat", equal to the
// id of a table record named Moat and to the key of a column named Moat. The keys
// lie one after another in `DataKeys::ids`, in the order of the list.
class DataKeys {
public:
    enum Index : uint32_t {
#define SKYFORT_DATA_KEY_INDEX(name) name##Index,
        SKYFORT_DATA_KEY_NAMES(SKYFORT_DATA_KEY_INDEX)
#undef SKYFORT_DATA_KEY_INDEX
        kCount
    };

    static const char* const names[kCount];
    static uint32_t ids[kCount];

    // Fills `ids`. Runs once during static initialisation, before anything loads a
    // table; calling it again recomputes the same values.
    static void init();

#define SKYFORT_DATA_KEY_REFERENCE(name) static constexpr const uint32_t& name = ids[name##Index];
    SKYFORT_DATA_KEY_NAMES(SKYFORT_DATA_KEY_REFERENCE)
#undef SKYFORT_DATA_KEY_REFERENCE
};
