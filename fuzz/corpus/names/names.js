// Castrelle catalogue names
const ICON_NAME_I18N = {
  "Gare": { en: "Station", es: "Estación", it: "Stazione", de: "Bahnhof" },
};
export default ICON_NAME_I18N;