"""MATE's default panels are light: the icon that the app hands its tray is drawn in the colour that the tray asks its
icons to take, and stands out from the panel as the panel's own texts do."""
# LAB_DESKTOP=mate

from lab import scenario
from tray import icon_stands_out

scenario(icon_stands_out)
