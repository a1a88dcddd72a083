# The themed profile: a desktop with visual styles on, in the default
# theme's blue colour scheme (themes.color may also be HomeStead, the olive
# one, or Metallic, the silver one). The desktop's own default keeps visual
# styles off. run.sh de themed (or en themed) runs the designer on it; the
# designer, which carries the visual-style manifest, then draws its
# standard controls in the theme.
visualstyles = themed
themes.active = 1
themes.file = Luna.msstyles
themes.color = NormalColor
themes.size = NormalSize
