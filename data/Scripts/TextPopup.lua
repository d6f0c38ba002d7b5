-- The coloured pop-up message the tower and the satellite show ("Tower Under Attack!",
-- "Satellite Activated!", "Reciever Destroyed!"): the timing first, then the text. The last one
-- is kept in LastPopupText, LastPopupColor and PopupTiming, PopupCount counts them, and each is
-- logged as "Popup: <text>"; the HUD shows it by defining ShowTextPopup(text, color, timing).
PopupTiming = {0.1, 1, 0.25}
PopupCount = 0
LastPopupText = ""

function SetTextPopupTiming(fadeIn, hold, fadeOut)
  PopupTiming = {fadeIn, hold, fadeOut}
end

function ColorTextPopup(text, color)
  LastPopupText = text
  LastPopupColor = color
  PopupCount = PopupCount + 1
  D.Mes("Popup: " .. text)
  if ShowTextPopup then
    ShowTextPopup(text, color, PopupTiming)
  end
end
