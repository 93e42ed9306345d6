const ICON_NAME_I18N = {
};
