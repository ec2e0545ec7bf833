forward
global type n_order_service from nonvisualobject
end type
end forward

global type n_order_service from nonvisualobject
end type
global n_order_service n_order_service

forward prototypes
public function integer of_close_order (long al_order)
end prototypes

public function integer of_close_order (long al_order);// Marks an order as closed; 1 on success, -1 on failure.
UPDATE orders SET closed = 1 WHERE order_id = :al_order;
if sqlca.SQLCode <> 0 then return -1
return 1
end function
