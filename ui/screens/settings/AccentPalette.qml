pragma Singleton
import QtQml

// The palette of the accent colour picker: the Material primary swatches (shades 50 to 900,
// the 500 shade as the swatch) followed by the accent swatches (shades 100, 200, 400, 700,
// the 200 shade as the swatch).
QtObject {
    readonly property var swatches: [
        { main: "#F44336", shades: ["#FFEBEE", "#FFCDD2", "#EF9A9A", "#E57373", "#EF5350", "#F44336", "#E53935", "#D32F2F", "#C62828", "#B71C1C"] },
        { main: "#E91E63", shades: ["#FCE4EC", "#F8BBD0", "#F48FB1", "#F06292", "#EC407A", "#E91E63", "#D81B60", "#C2185B", "#AD1457", "#880E4F"] },
        { main: "#9C27B0", shades: ["#F3E5F5", "#E1BEE7", "#CE93D8", "#BA68C8", "#AB47BC", "#9C27B0", "#8E24AA", "#7B1FA2", "#6A1B9A", "#4A148C"] },
        { main: "#673AB7", shades: ["#EDE7F6", "#D1C4E9", "#B39DDB", "#9575CD", "#7E57C2", "#673AB7", "#5E35B1", "#512DA8", "#4527A0", "#311B92"] },
        { main: "#3F51B5", shades: ["#E8EAF6", "#C5CAE9", "#9FA8DA", "#7986CB", "#5C6BC0", "#3F51B5", "#3949AB", "#303F9F", "#283593", "#1A237E"] },
        { main: "#2196F3", shades: ["#E3F2FD", "#BBDEFB", "#90CAF9", "#64B5F6", "#42A5F5", "#2196F3", "#1E88E5", "#1976D2", "#1565C0", "#0D47A1"] },
        { main: "#03A9F4", shades: ["#E1F5FE", "#B3E5FC", "#81D4FA", "#4FC3F7", "#29B6F6", "#03A9F4", "#039BE5", "#0288D1", "#0277BD", "#01579B"] },
        { main: "#00BCD4", shades: ["#E0F7FA", "#B2EBF2", "#80DEEA", "#4DD0E1", "#26C6DA", "#00BCD4", "#00ACC1", "#0097A7", "#00838F", "#006064"] },
        { main: "#009688", shades: ["#E0F2F1", "#B2DFDB", "#80CBC4", "#4DB6AC", "#26A69A", "#009688", "#00897B", "#00796B", "#00695C", "#004D40"] },
        { main: "#4CAF50", shades: ["#E8F5E9", "#C8E6C9", "#A5D6A7", "#81C784", "#66BB6A", "#4CAF50", "#43A047", "#388E3C", "#2E7D32", "#1B5E20"] },
        { main: "#8BC34A", shades: ["#F1F8E9", "#DCEDC8", "#C5E1A5", "#AED581", "#9CCC65", "#8BC34A", "#7CB342", "#689F38", "#558B2F", "#33691E"] },
        { main: "#CDDC39", shades: ["#F9FBE7", "#F0F4C3", "#E6EE9C", "#DCE775", "#D4E157", "#CDDC39", "#C0CA33", "#AFB42B", "#9E9D24", "#827717"] },
        { main: "#FFEB3B", shades: ["#FFFDE7", "#FFF9C4", "#FFF59D", "#FFF176", "#FFEE58", "#FFEB3B", "#FDD835", "#FBC02D", "#F9A825", "#F57F17"] },
        { main: "#FFC107", shades: ["#FFF8E1", "#FFECB3", "#FFE082", "#FFD54F", "#FFCA28", "#FFC107", "#FFB300", "#FFA000", "#FF8F00", "#FF6F00"] },
        { main: "#FF9800", shades: ["#FFF3E0", "#FFE0B2", "#FFCC80", "#FFB74D", "#FFA726", "#FF9800", "#FB8C00", "#F57C00", "#EF6C00", "#E65100"] },
        { main: "#FF5722", shades: ["#FBE9E7", "#FFCCBC", "#FFAB91", "#FF8A65", "#FF7043", "#FF5722", "#F4511E", "#E64A19", "#D84315", "#BF360C"] },
        { main: "#795548", shades: ["#EFEBE9", "#D7CCC8", "#BCAAA4", "#A1887F", "#8D6E63", "#795548", "#6D4C41", "#5D4037", "#4E342E", "#3E2723"] },
        { main: "#607D8B", shades: ["#ECEFF1", "#CFD8DC", "#B0BEC5", "#90A4AE", "#78909C", "#607D8B", "#546E7A", "#455A64", "#37474F", "#263238"] },
        { main: "#FF5252", shades: ["#FF8A80", "#FF5252", "#FF1744", "#D50000"] },
        { main: "#FF4081", shades: ["#FF80AB", "#FF4081", "#F50057", "#C51162"] },
        { main: "#E040FB", shades: ["#EA80FC", "#E040FB", "#D500F9", "#AA00FF"] },
        { main: "#7C4DFF", shades: ["#B388FF", "#7C4DFF", "#651FFF", "#6200EA"] },
        { main: "#536DFE", shades: ["#8C9EFF", "#536DFE", "#3D5AFE", "#304FFE"] },
        { main: "#448AFF", shades: ["#82B1FF", "#448AFF", "#2979FF", "#2962FF"] },
        { main: "#40C4FF", shades: ["#80D8FF", "#40C4FF", "#00B0FF", "#0091EA"] },
        { main: "#18FFFF", shades: ["#84FFFF", "#18FFFF", "#00E5FF", "#00B8D4"] },
        { main: "#64FFDA", shades: ["#A7FFEB", "#64FFDA", "#1DE9B6", "#00BFA5"] },
        { main: "#69F0AE", shades: ["#B9F6CA", "#69F0AE", "#00E676", "#00C853"] },
        { main: "#B2FF59", shades: ["#CCFF90", "#B2FF59", "#76FF03", "#64DD17"] },
        { main: "#EEFF41", shades: ["#F4FF81", "#EEFF41", "#C6FF00", "#AEEA00"] },
        { main: "#FFFF00", shades: ["#FFFF8D", "#FFFF00", "#FFEA00", "#FFD600"] },
        { main: "#FFD740", shades: ["#FFE57F", "#FFD740", "#FFC400", "#FFAB00"] },
        { main: "#FFAB40", shades: ["#FFD180", "#FFAB40", "#FF9100", "#FF6D00"] },
        { main: "#FF6E40", shades: ["#FF9E80", "#FF6E40", "#FF3D00", "#DD2C00"] }
    ]

    // The index of the swatch one of whose shades is the colour, or -1.
    function swatchOf(color) {
        const code = String(color).toUpperCase()
        for (let i = 0; i < swatches.length; ++i) {
            if (swatches[i].shades.indexOf(code) >= 0)
                return i
        }
        return -1
    }
}
