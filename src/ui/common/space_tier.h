#pragma once

// How much vertical room the home screen has, from least to most; widgets compare
// tiers with the ordinary operators (compact < comfortable).
enum class SpaceTier { minimal, compact, comfortable, spacious };

// The tier for `height` logical pixels of space: spacious from 600, comfortable from
// 450, compact from 300, minimal below.
constexpr SpaceTier spaceTierForHeight(double height) {
    if (height >= 600) {
        return SpaceTier::spacious;
    }
    if (height >= 450) {
        return SpaceTier::comfortable;
    }
    if (height >= 300) {
        return SpaceTier::compact;
    }
    return SpaceTier::minimal;
}
